' Kelvane.Automation from VBScript, as a script writer uses it: every member,
' the errors with their numbers and descriptions, the asynchronous forms.
' Run by run_scripts.sh with the test data (controller "lab") and the demo
' data; ends with "N passed, M failed" and exits 1 when a check failed.
Option Explicit

Dim passed, failed
passed = 0
failed = 0
' In process, with Kelvane in process too, answers come only while the
' script pumps (in Wait); across a boundary every outgoing call pumps as well.
Dim pumpOnly
pumpOnly = CreateObject("WScript.Shell").Environment("PROCESS")("AUTOMATION_PUMP_ONLY") = "1"

Sub Check(what, actual, expected)
  If actual = expected Then
    passed = passed + 1
  Else
    failed = failed + 1
    WScript.Echo "FAIL: " & what & ": got [" & actual & "], expected [" & expected & "]"
  End If
End Sub

' Call right after the statement that should have raised, under
' On Error Resume Next.
Sub CheckRaised(what, number, description)
  Dim gotNumber, gotDescription, gotSource
  gotNumber = Err.Number
  gotDescription = Err.Description
  gotSource = Err.Source
  Err.Clear
  Check what & " (number)", Hex(gotNumber), Hex(number)
  Check what & " (description)", gotDescription, description
  Check what & " (source)", gotSource, "Kelvane.Automation"
End Sub

Function Joined(names)
  Dim name, text
  text = ""
  For Each name In names
    If text <> "" Then text = text & ","
    text = text & name
  Next
  Joined = text
End Function

Function NewDomain(url)
  Dim d
  Set d = CreateObject("Kelvane.Automation")
  d.Init url
  Set NewDomain = d
End Function

' ---- Synchronous members ----
Dim d, t, a, i, text
Set d = NewDomain("/lab/CONFIG/Mixed")
Check "Url", d.Url, "/lab/CONFIG/Mixed"
Check "Count", d.Count, 5
Check "TypeNames as the controller has them", Joined(d.TypeNames()), "Item10,item9,Item9,item10,_x"

Dim sorts, expected
sorts = Array("ascending", "ascending-nocase", 3, "descending", "descending-nocase", "natural", _
              "natural-nocase", "natural-mixed", 8, "6")
expected = Array("Item10,Item9,_x,item10,item9", "_x,item10,Item10,item9,Item9", _
                 "_x,item10,Item10,item9,Item9", "item9,item10,_x,Item9,Item10", _
                 "Item9,item9,Item10,item10,_x", "Item9,Item10,_x,item9,item10", _
                 "_x,item9,Item9,item10,Item10", "_x,Item9,Item10,item9,item10", _
                 "_x,Item9,Item10,item9,item10", "Item9,Item10,_x,item9,item10")
For i = 0 To UBound(sorts)
  Check "TypeNames(" & sorts(i) & ")", Joined(d.TypeNames(sorts(i))), expected(i)
Next

Dim kinds
Set kinds = NewDomain("/lab/CONFIG/Kinds")
Check "filter letters", Joined(kinds.TypeNames(, "letters")), "abc"
Check "filter digits", Joined(kinds.TypeNames(, 2)), "12,0815"
Check "filter alnum", Joined(kinds.TypeNames(, "alnum")), "abc,ab1,12,0815,c3"
Check "sort and filter", Joined(kinds.TypeNames("descending", "alnum")), "c3,abc,ab1,12,0815"
Check "sort and filter by number", Joined(kinds.TypeNames(1, 2)), "0815,12"

Set t = d.TypeNames("natural")
Check "TypeNames.Count", t.Count, 5
Check "Item(0)", t.Item(0), "Item9"
Check "default member", t(4), "item10"
Check "Item with a Double", t(1.0), "Item10"
text = ""
For i = 0 To t.Count - 1
  text = text & t(i) & ";"
Next
Check "Item 0 to Count - 1", text, "Item9;Item10;_x;item9;item10;"
a = t.ToArray()
Check "ToArray lower bound", LBound(a), 0
Check "ToArray upper bound", UBound(a), 4
Check "ToArray(4)", a(4), "item10"
Check "ToArray holds Strings", TypeName(a(0)), "String"
Check "For Each over the snapshot twice", Joined(t) & "|" & Joined(t), _
      "Item9,Item10,_x,item9,item10|Item9,Item10,_x,item9,item10"
Check "TypeName of the collection", TypeName(t), "ITypeNames"
Check "an empty snapshot", Joined(kinds.TypeNames("natural", "letters")), "abc"

Dim demo
Set demo = NewDomain("/demo/CONFIG/Axes")
Check "demo Count", demo.Count, 35
Check "demo TypeNames.Count", demo.TypeNames().Count, 35
Check "demo digits", Joined(demo.TypeNames("natural", "digits")), "7,42,100,0815"

' SaveAs and Reset: the copy is a domain of its own until Reset removes it.
d.SaveAs "MixedCopy"
Dim copy
Set copy = NewDomain("/lab/CONFIG/MixedCopy")
Check "the saved copy", Joined(copy.TypeNames()), "Item10,item9,Item9,item10,_x"
copy.Reset
Set copy = Nothing
Set copy = CreateObject("Kelvane.Automation")
On Error Resume Next
copy.Init "/lab/CONFIG/MixedCopy"
CheckRaised "the copy after Reset", &H80070002, "Couldn't create controller connection:KelvaneImpl[104]; "
On Error Goto 0
d.Reset
Check "Reset of a domain without a stored copy", d.Count, 5

' ---- Errors ----
Dim fresh
Set fresh = CreateObject("Kelvane.Automation")
Check "Url before Init", fresh.Url, ""
Check "LastError before any failure", fresh.LastError, ""
On Error Resume Next
i = fresh.Count
CheckRaised "Count before Init", &H80004004, "GetNoOfTypes. Helper used before initialized.:KelvaneImpl[322]; "
Check "LastError after it", fresh.LastError, "GetNoOfTypes. Helper used before initialized.:KelvaneImpl[322]; "
fresh.Init "demo/CONFIG/Axes"
CheckRaised "a bad URL", &H80070057, "Invalid URL:KelvaneImpl[51]; "
fresh.Init "/demo/CONFIG/Nope"
CheckRaised "an unknown domain", &H80070002, "Couldn't create controller connection:KelvaneImpl[104]; "
Check "LastError", fresh.LastError, "Couldn't create controller connection:KelvaneImpl[104]; "
Check "Url after failed Inits", fresh.Url, ""
fresh.Init ""
CheckRaised "an empty URL", &H80070057, "Invalid URL:KelvaneImpl[51]; "
d.Init "/other/CONFIG/Mixed"
CheckRaised "another controller", &H80070057, "Can't reinit to new controller:KelvaneImpl[57]; "
d.SaveAs "a:b"
CheckRaised "a name the controller refuses", &H8007007B, "SaveAs ""a:b"" failed: 0x8007007B (Invalid name.)."
d.SaveAs "say ""hi"""
CheckRaised "a name Kelvane refuses", &H80070057, _
            "SaveAs ""say ""hi"""" failed: 0x80070057 (Invalid parameter.)."
fresh.SaveAs "x"
CheckRaised "SaveAs before Init", &H80004004, "SaveAs ""x"" failed: 0x80004004; call Init first."
Set t = d.TypeNames("bogus")
CheckRaised "an unknown sort name", &H80070057, "TypeNames: ""bogus"" is no sort order; allowed are the numbers 1 to 8, or the names ascending, ascending-nocase, descending, descending-nocase, natural, natural-nocase and natural-mixed."
Set t = d.TypeNames(9)
CheckRaised "a sort number out of range", &H80070057, "TypeNames: sort 9 is no sort order; allowed are the numbers 1 to 8, or the names ascending, ascending-nocase, descending, descending-nocase, natural, natural-nocase and natural-mixed."
Set t = d.TypeNames(, "Letters")
CheckRaised "filter names are exact", &H80070057, "TypeNames: ""Letters"" is no filter; allowed are the numbers 1 to 3, or the names letters, digits and alnum."
Set t = d.TypeNames(d)
CheckRaised "an object as sort", &H80020005, "TypeNames: sort, an Object, cannot be a sort order; allowed are the numbers 1 to 8, or the names ascending, ascending-nocase, descending, descending-nocase, natural, natural-nocase and natural-mixed."
Set t = d.TypeNames("natural")
text = t(5)
CheckRaised "an index past the end", &H8002000B, "Item: index 5 is out of range; allowed are 0 to 4."
text = t(-1)
CheckRaised "a negative index", &H8002000B, "Item: index -1 is out of range; allowed are 0 to 4."
text = t(1E+20)
CheckRaised "a huge index", &H8002000B, "Item: index 1E+20 is out of range; allowed are 0 to 4."
text = t(2147483648)
CheckRaised "an index past the Long range", &H8002000B, "Item: index 2147483648 is out of range; allowed are 0 to 4."
text = t(0.5)
CheckRaised "a fractional index", &H8002000B, "Item: index 0.5 is out of range; allowed are 0 to 4."
text = t("1")
CheckRaised "a String index", &H80020005, "Item: a String cannot be an index; an index is a number from 0 to Count - 1."
text = t(Nothing)
CheckRaised "Nothing as index", &H80020005, "Item: Nothing cannot be an index; an index is a number from 0 to Count - 1."
text = t(Null)
CheckRaised "Null as index", &H80020005, "Item: Null cannot be an index; an index is a number from 0 to Count - 1."
Set t = kinds.TypeNames(, 1)
text = kinds.TypeNames("natural", "digits")(2)
CheckRaised "an index of a two-name snapshot", &H8002000B, "Item: index 2 is out of range; allowed are 0 to 1."

' Arguments that the members' declarations refuse.
d.Init
CheckRaised "Init without its argument", &H8002000E, "Init takes 1 argument (Url); 0 were given."
d.Init "/lab/CONFIG/Mixed", "more"
CheckRaised "Init with one too many", &H8002000E, "Init takes 1 argument (Url); 2 were given."
d.Init Nothing
CheckRaised "Init with Nothing", &H80020005, "Init: argument 1 (Url) must be a String; Nothing cannot be converted to one."
d.Init Null
CheckRaised "Init with Null", &H80020005, "Init: argument 1 (Url) must be a String; Null cannot be converted to one."
d.Init 42
CheckRaised "a number where a String is expected", &H80070057, "Invalid URL:KelvaneImpl[51]; "
Set t = d.TypeNames(1, 2, 3)
CheckRaised "TypeNames with three", &H8002000E, "TypeNames takes 0 to 2 arguments (sort, filter); 3 were given."
d.Reset 1
CheckRaised "Reset with one", &H8002000E, "Reset takes no arguments; 1 was given."
d.Url = "/lab/CONFIG/Kinds"
CheckRaised "setting a read-only property", &H80020003, "Url cannot be set: it is read-only."
d.Wait "soon"
CheckRaised "Wait with a String", &H80020005, "Wait: milliseconds must be a number from 0 to 2147483647 (or left out, to wait as long as it takes); a String was given."
d.Wait -1
CheckRaised "Wait with a negative time", &H80070057, "Wait: milliseconds must be a number from 0 to 2147483647 (or left out, to wait as long as it takes)."
d.OnResult = "handler"
CheckRaised "a String as OnResult", &H80020005, "OnResult must be an object (with a method OnResult, or a function), or Nothing or null to remove it; a String was given."
i = d.BeginCount()
CheckRaised "Begin without OnResult", &H8000000E, "BeginCount: nobody would hear the answer. Set OnResult to an object or a function first (or connect to the events)."
On Error Goto 0
Check "the object still works", d.Count, 5

' ---- Asynchronous forms ----
Class Handler
  Public Log
  Public Calls
  Public Last
  Private Sub Class_Initialize
    Log = ""
    Calls = 0
  End Sub
  Public Sub OnResult(request, status, result)
    Calls = Calls + 1
    If IsObject(result) Then
      Set Last = result
      Log = Log & request & ":" & Hex(status) & ":" & Joined(result) & ";"
    Else
      Log = Log & request & ":" & Hex(status) & ":" & TypeName(result) & "=" & result & ";"
    End If
  End Sub
End Class

Dim h, n1, n2, n3, n4, c1, c2
Set h = New Handler
Set d.OnResult = h
Check "OnResult reads back", d.OnResult Is h, True
n1 = d.BeginCount()
n2 = d.BeginTypeNames("natural-mixed")
n3 = d.BeginSaveAs("MixedAsync")
n4 = d.BeginReset()
Check "numbers count up", (n2 = n1 + 1) And (n3 = n2 + 1) And (n4 = n3 + 1), True
If pumpOnly Then
  Check "nothing arrives before the script pumps", h.Calls, 0
  Check "Wait(0) with answers due", d.Wait(0), False
End If
Check "Wait", d.Wait(), True
Check "each answered once, in order", h.Log, _
      n1 & ":0:Long=5;" & n2 & ":0:_x,Item9,Item10,item9,item10;" & n3 & ":0:Empty=;" & n4 & ":0:Empty=;"
Check "the TypeNames answer is a collection", h.Last.Count, 5
Check "Wait with nothing due", d.Wait(0), True
Set copy = NewDomain("/lab/CONFIG/MixedAsync")
Check "what BeginSaveAs saved", copy.Count, 5
copy.Reset

Set h = New Handler
Set d.OnResult = h
On Error Resume Next
n1 = d.BeginSaveAs("a|b")
CheckRaised "BeginSaveAs of a refused name", &H8007007B, "SaveAs ""a|b"" failed: 0x8007007B (Invalid name.)."
n1 = d.BeginTypeNames("nope")
CheckRaised "BeginTypeNames with an unknown sort", &H80070057, "BeginTypeNames: ""nope"" is no sort order; allowed are the numbers 1 to 8, or the names ascending, ascending-nocase, descending, descending-nocase, natural, natural-nocase and natural-mixed."
Set fresh = CreateObject("Kelvane.Automation")
Set fresh.OnResult = h
n1 = fresh.BeginCount()
CheckRaised "BeginCount before Init", &H80004004, "GetNoOfTypes. Helper used before initialized.:KelvaneImpl[322]; "
n1 = fresh.BeginReset()
CheckRaised "BeginReset before Init", &H80004004, "Reset. Helper used before initialized.:KelvaneImpl[418]; "
On Error Goto 0
Check "Wait after refusals", d.Wait(1000) And fresh.Wait(1000), True
Check "a refused request calls no handler", h.Calls, 0

' A handler without OnResult is called by its default member.
Class DefaultHandler
  Public Log
  Public Default Sub Answer(request, status, result)
    Log = Log & "default " & TypeName(result) & " " & result
  End Sub
End Class
Dim dh
Set dh = New DefaultHandler
Set d.OnResult = dh
n1 = d.BeginCount()
d.Wait
Check "a default member as handler", dh.Log, "default Long 5"

' Removing the handler: answers still due are dropped, and Begin refuses.
Set h = New Handler
Set d.OnResult = h
n1 = d.BeginCount()
Set d.OnResult = Nothing
Check "Wait without a handler", d.Wait(), True
If pumpOnly Then
  Check "no call after the handler went", h.Calls, 0
Else
  Check "at most the call before the handler went", h.Calls <= 1, True
End If
Check "OnResult after Nothing", d.OnResult Is Nothing, True

' Releasing the object with requests outstanding: no answer, no crash.
Set h = New Handler
Set copy = NewDomain("/lab/CONFIG/Mixed")
Set copy.OnResult = h
c1 = copy.BeginTypeNames()
c2 = copy.BeginCount()
Set copy = Nothing
Set d.OnResult = New Handler
n1 = d.BeginCount()
Check "another object still answers", d.Wait(), True
If pumpOnly Then
  Check "the released object's handler was not called", h.Calls, 0
Else
  ' Across an apartment the release itself pumps: the first answer, or both,
  ' may come before it, in their order.
  Check "only answers before the release (" & h.Log & ")", h.Log = "" Or _
        h.Log = c1 & ":0:Item10,item9,Item9,item10,_x;" Or h.Calls = 2, True
End If

WScript.Echo passed & " passed, " & failed & " failed"
If failed > 0 Then WScript.Quit 1
WScript.Quit 0
