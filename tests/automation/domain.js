// Kelvane.Automation from JScript: every member, Enumerator and VBArray, the
// errors as e.number and e.message, the asynchronous forms with a function
// and with an object as OnResult. Run by run_scripts.sh with the test data
// (controller "lab") and the demo data; ends with "N passed, M failed" and
// exits 1 when a check failed.
var passed = 0, failed = 0;
// In process, with Kelvane in process too, answers come only while the
// script pumps (in Wait); across a boundary every outgoing call pumps as well.
var pumpOnly = new ActiveXObject("WScript.Shell").Environment("PROCESS")("AUTOMATION_PUMP_ONLY") == "1";

function check(what, actual, expected) {
  if (actual === expected) {
    passed++;
  } else {
    failed++;
    WScript.Echo("FAIL: " + what + ": got [" + actual + "], expected [" + expected + "]");
  }
}

function hex(number) { return (number >>> 0).toString(16).toUpperCase(); }

// f must raise: its number and message are checked.
function raises(what, f, number, message) {
  try {
    f();
  } catch (e) {
    check(what + " (number)", hex(e.number), hex(number));
    check(what + " (message)", e.message, message);
    return;
  }
  check(what + " raises", "nothing", "an error");
}

function joined(names) {
  var parts = [];
  for (var e = new Enumerator(names); !e.atEnd(); e.moveNext()) parts.push(e.item());
  return parts.join(",");
}

function newDomain(url) {
  var d = new ActiveXObject("Kelvane.Automation");
  d.Init(url);
  return d;
}

// The checks; an error that none of them expects ends them as a failure.
function main() {
  var sortsAllowed = "; allowed are the numbers 1 to 8, or the names ascending, ascending-nocase, " +
      "descending, descending-nocase, natural, natural-nocase and natural-mixed.";

  // ---- Synchronous members ----
  var d = newDomain("/lab/CONFIG/Mixed");
  check("Url", d.Url, "/lab/CONFIG/Mixed");
  check("Count", d.Count, 5);
  check("TypeNames()", joined(d.TypeNames()), "Item10,item9,Item9,item10,_x");
  var table = [
    ["ascending", "Item10,Item9,_x,item10,item9"],
    [2, "_x,item10,Item10,item9,Item9"],
    ["descending", "item9,item10,_x,Item9,Item10"],
    [5, "Item9,item9,Item10,item10,_x"],
    ["natural", "Item9,Item10,_x,item9,item10"],
    ["natural-nocase", "_x,item9,Item9,item10,Item10"],
    ["natural-mixed", "_x,Item9,Item10,item9,item10"]
  ];
  for (var i = 0; i < table.length; i++)
    check("TypeNames(" + table[i][0] + ")", joined(d.TypeNames(table[i][0])), table[i][1]);
  check("null as no sort", joined(d.TypeNames(null)), "Item10,item9,Item9,item10,_x");

  var kinds = newDomain("/lab/CONFIG/Kinds");
  check("filter with undefined sort", joined(kinds.TypeNames(undefined, "digits")), "12,0815");
  check("filter with null sort", joined(kinds.TypeNames(null, "letters")), "abc");
  check("sort and filter", joined(kinds.TypeNames("ascending", 3)), "0815,12,ab1,abc,c3");

  var t = d.TypeNames("natural");
  check("Count", t.Count, 5);
  check("Item(1)", t.Item(1), "Item10");
  check("default member", t(2), "_x");
  var a = new VBArray(t.ToArray());
  check("VBArray lbound", a.lbound(), 0);
  check("VBArray ubound", a.ubound(), 4);
  check("toArray", a.toArray().join(","), "Item9,Item10,_x,item9,item10");
  check("two Enumerators at once", joined(t) + "|" + joined(t),
        "Item9,Item10,_x,item9,item10|Item9,Item10,_x,item9,item10");
  var e1 = new Enumerator(t), e2 = new Enumerator(t);
  e1.moveNext();
  check("Enumerators keep their own place", e1.item() + "," + e2.item(), "Item10,Item9");

  var demo = newDomain("/demo/CONFIG/Signals");
  check("demo Count", demo.Count, 30);
  check("demo digits", joined(demo.TypeNames("natural", "digits")), "1,2,10,20,100");

  d.SaveAs("MixedJs");
  var copy = newDomain("/lab/CONFIG/MixedJs");
  check("the saved copy", copy.Count, 5);
  copy.Reset();
  raises("the copy after Reset", function () { newDomain("/lab/CONFIG/MixedJs"); }, 0x80070002,
         "Couldn't create controller connection:KelvaneImpl[104]; ");

  // ---- Errors ----
  var fresh = new ActiveXObject("Kelvane.Automation");
  raises("Count before Init", function () { return fresh.Count; }, 0x80004004,
         "GetNoOfTypes. Helper used before initialized.:KelvaneImpl[322]; ");
  check("LastError", fresh.LastError, "GetNoOfTypes. Helper used before initialized.:KelvaneImpl[322]; ");
  raises("TypeNames before Init", function () { fresh.TypeNames(); }, 0x80004004,
         "GetAllTypeNames. Helper used before initialized:KelvaneImpl[229]; ");
  raises("Reset before Init", function () { fresh.Reset(); }, 0x80004004,
         "Reset. Helper used before initialized.:KelvaneImpl[418]; ");
  raises("a bad URL", function () { fresh.Init("/demo/config/Axes"); }, 0x80070057,
         "Invalid URL:KelvaneImpl[51]; ");
  raises("an unknown domain", function () { fresh.Init("/demo/CONFIG/Nope"); }, 0x80070002,
         "Couldn't create controller connection:KelvaneImpl[104]; ");
  raises("a refused SaveAs name", function () { d.SaveAs("..\\up"); }, 0x8007007B,
         "SaveAs \"..\\up\" failed: 0x8007007B (Invalid name.).");
  raises("an unknown sort name", function () { d.TypeNames("Natural"); }, 0x80070057,
         "TypeNames: \"Natural\" is no sort order" + sortsAllowed);
  raises("a sort of 0", function () { d.TypeNames(0); }, 0x80070057,
         "TypeNames: sort 0 is no sort order" + sortsAllowed);
  raises("true as sort", function () { d.TypeNames(true); }, 0x80020005,
         "TypeNames: sort, a Boolean, cannot be a sort order" + sortsAllowed);
  raises("an index past the end", function () { return t.Item(1000); }, 0x8002000B,
         "Item: index 1000 is out of range; allowed are 0 to 4.");
  raises("an index as a statement", function () { t.Item(1000); }, 0x8002000B,
         "Item: index 1000 is out of range; allowed are 0 to 4.");
  raises("a huge index", function () { return t(1e300); }, 0x8002000B,
         "Item: index 1E+300 is out of range; allowed are 0 to 4.");
  raises("null as index", function () { return t(null); }, 0x80020005,
         "Item: Null cannot be an index; an index is a number from 0 to Count - 1.");
  raises("undefined as index", function () { return t(undefined); }, 0x80020005,
         "Item: Empty cannot be an index; an index is a number from 0 to Count - 1.");
  raises("Item without its index", function () { return t.Item(); }, 0x8002000E,
         "Item takes 1 argument (index); 0 were given.");
  raises("Init with null", function () { d.Init(null); }, 0x80020005,
         "Init: argument 1 (Url) must be a String; Null cannot be converted to one.");
  raises("Init with two", function () { d.Init("/lab/CONFIG/Mixed", 2); }, 0x8002000E,
         "Init takes 1 argument (Url); 2 were given.");
  raises("Init without", function () { d.Init(); }, 0x8002000E,
         "Init takes 1 argument (Url); 0 were given.");
  raises("SaveAs with an object", function () { d.SaveAs(d); }, 0x80020005,
         "SaveAs: argument 1 (name) must be a String; an Object cannot be converted to one.");
  raises("setting Count", function () { d.Count = 3; }, 0x80020003, "Count cannot be set: it is read-only.");
  raises("a number as OnResult", function () { d.OnResult = 5; }, 0x80020005,
         "OnResult must be an object (with a method OnResult, or a function), or Nothing or null to remove it; a number was given.");
  raises("Begin without OnResult", function () { d.BeginTypeNames(); }, 0x8000000E,
         "BeginTypeNames: nobody would hear the answer. Set OnResult to an object or a function first (or connect to the events).");
  check("the object still works", d.Count, 5);

  // ---- Asynchronous forms ----
  var log = [];
  d.OnResult = function (request, status, result) {
    var shown = typeof result == "object" && result !== null ? joined(result) : String(result);
    log.push(request + ":" + hex(status) + ":" + shown);
  };
  var n1 = d.BeginTypeNames("descending");
  var n2 = d.BeginCount();
  var n3 = d.BeginReset();
  if (pumpOnly) check("Wait(0) with answers due", d.Wait(0), false);
  check("Wait", d.Wait(10000), true);
  check("a function as OnResult", log.join(";"),
        n1 + ":0:item9,item10,_x,Item9,Item10;" + n2 + ":0:5;" + n3 + ":0:undefined");
  log = [];
  var handler = { calls: 0, OnResult: function (request, status, result) { this.calls++; log.push("object " + result); } };
  d.OnResult = handler;
  d.BeginCount();
  d.Wait();
  check("an object with OnResult", log.join(";"), "object 5");
  check("called as its method", handler.calls, 1);
  log = [];
  raises("BeginSaveAs of a refused name", function () { d.BeginSaveAs("nul"); }, 0x8007007B,
         "SaveAs \"nul\" failed: 0x8007007B (Invalid name.).");
  fresh.OnResult = handler;
  raises("BeginTypeNames before Init", function () { fresh.BeginTypeNames(); }, 0x80004004,
         "GetAllTypeNames. Helper used before initialized:KelvaneImpl[229]; ");
  check("Wait after refusals", d.Wait(1000) && fresh.Wait(1000), true);
  check("no handler call for a refusal", log.length, 0);
  d.OnResult = null;
  check("OnResult after null", d.OnResult, null);
}

try {
  main();
} catch (e) {
  failed++;
  WScript.Echo("FAIL: unexpected error " + hex(e.number) + ": " + e.message);
}
WScript.Echo(passed + " passed, " + failed + " failed");
WScript.Quit(failed > 0 ? 1 : 0);
