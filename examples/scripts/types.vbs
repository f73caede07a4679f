' types.vbs: a domain's type names from VBScript, through Kelvane.Automation.
'
'   cscript //nologo types.vbs /demo/CONFIG/Axes [sort] [filter]
'
' sort and filter are optional, by number or by name (natural, digits, ...).
' Prints the count, the names, then asks for the count again asynchronously.
' Exit code 0, 1 on a failure (with Kelvane's error trace), 2 for a wrong
' command line.
Option Explicit

Class CountHandler
  Public Answer
  Public Sub OnResult(request, status, result)
    If status = 0 Then Answer = result Else Answer = "failed " & Hex(status)
  End Sub
End Class

Dim args, domain, names, name, handler
Set args = WScript.Arguments
If args.Count < 1 Or args.Count > 3 Then
  WScript.Echo "usage: cscript //nologo types.vbs /controller/CONFIG/domain [sort] [filter]"
  WScript.Quit 2
End If

Set domain = CreateObject("Kelvane.Automation")
On Error Resume Next
domain.Init args(0)
If Err.Number = 0 Then
  If args.Count = 1 Then Set names = domain.TypeNames()
  If args.Count = 2 Then Set names = domain.TypeNames(args(1))
  If args.Count = 3 Then Set names = domain.TypeNames(args(1), args(2))
End If
If Err.Number <> 0 Then
  WScript.Echo "failed: 0x" & Hex(Err.Number) & ": " & Err.Description
  WScript.Quit 1
End If
On Error Goto 0

WScript.Echo domain.Url & " holds " & domain.Count & " types; " & names.Count & " of them shown:"
For Each name In names
  WScript.Echo "  " & name
Next

' The same count, answered through OnResult while Wait pumps.
Set handler = New CountHandler
Set domain.OnResult = handler
domain.BeginCount
If domain.Wait(30000) Then
  WScript.Echo "asynchronously: " & handler.Answer
Else
  WScript.Echo "no answer within 30 seconds"
  WScript.Quit 1
End If
WScript.Quit 0
