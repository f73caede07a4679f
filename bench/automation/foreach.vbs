' foreach.vbs: For Each over a TypeNames collection against the same number
' of bare IDispatch calls (t.Count) from the same script, as medians of
' interleaved rounds. Run by run.sh with the URL of a large domain:
'   cscript //nologo foreach.vbs URL ROUNDS
' Ends with "N passed, M failed": the checks that every round saw every name.
Option Explicit
Dim d, t, rounds, r, i, name, x, seen, started, count, passed, failed
Dim loops, calls
Set d = CreateObject("Kelvane.Automation")
d.Init WScript.Arguments(0)
rounds = CInt(WScript.Arguments(1))
Set t = d.TypeNames()
count = t.Count
ReDim loops(rounds - 1)
ReDim calls(rounds - 1)
passed = 0
failed = 0
For r = 0 To rounds - 1
  seen = 0
  started = Timer
  For Each name In t
    seen = seen + 1
  Next
  loops(r) = Timer - started
  If seen = count Then passed = passed + 1 Else failed = failed + 1
  started = Timer
  For i = 1 To count
    x = t.Count
  Next
  calls(r) = Timer - started
Next

Function Median(values)
  Dim a, j, k, v
  a = values
  For j = 1 To UBound(a)
    v = a(j)
    k = j - 1
    Do While k >= 0
      If a(k) <= v Then Exit Do
      a(k + 1) = a(k)
      k = k - 1
    Loop
    a(k + 1) = v
  Next
  Median = a(UBound(a) \ 2)
End Function

WScript.Echo "For Each over " & count & " names: " & FormatNumber(Median(loops) * 1000, 1) & " ms; " & _
             count & " bare IDispatch calls (t.Count): " & FormatNumber(Median(calls) * 1000, 1) & _
             " ms; ratio " & FormatNumber(Median(loops) / Median(calls), 2) & "x (goal <= 1.2x)"
WScript.Echo passed & " passed, " & failed & " failed"
If failed > 0 Then WScript.Quit 1
WScript.Quit 0
