// types.js: a domain's type names from JScript, through Kelvane.Automation.
//
//   cscript //nologo types.js /demo/CONFIG/Axes [sort] [filter]
//
// sort and filter are optional, by number or by name (natural, digits, ...).
// Prints the count, the names, then asks for them again asynchronously.
// Exit code 0, 1 on a failure (with Kelvane's error trace), 2 for a wrong
// command line.
var args = WScript.Arguments;
if (args.length < 1 || args.length > 3) {
  WScript.Echo("usage: cscript //nologo types.js /controller/CONFIG/domain [sort] [filter]");
  WScript.Quit(2);
}
var sort = args.length > 1 ? args(1) : null;
var filter = args.length > 2 ? args(2) : null;

var domain = new ActiveXObject("Kelvane.Automation");
var names;
try {
  domain.Init(args(0));
  names = domain.TypeNames(sort, filter);
} catch (e) {
  WScript.Echo("failed: 0x" + (e.number >>> 0).toString(16).toUpperCase() + ": " + e.message);
  WScript.Quit(1);
}

WScript.Echo(domain.Url + " holds " + domain.Count + " types; " + names.Count + " of them shown:");
for (var e = new Enumerator(names); !e.atEnd(); e.moveNext()) WScript.Echo("  " + e.item());

// The same names, answered through OnResult (a function) while Wait pumps.
var answer = null;
domain.OnResult = function (request, status, result) {
  answer = status == 0 ? new VBArray(result.ToArray()).toArray().join(" ") : "failed " + status;
};
domain.BeginTypeNames(sort, filter);
if (!domain.Wait(30000)) {
  WScript.Echo("no answer within 30 seconds");
  WScript.Quit(1);
}
WScript.Echo("asynchronously: " + answer);
WScript.Quit(0);
