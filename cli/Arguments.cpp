/*
 * Turns the argument vector into an Arguments record, or into a UsageError that says what is
 * wrong, and supplies the help texts and synopses. One command table drives both: the parser looks
 * a row up by word, and the text functions look it up by action. ParseArguments resets both
 * outputs, looks ahead for --json, then hands help and settings to their own parsers and reads the
 * other commands in its own loop. Results point into argv or to string literals, with nothing
 * copied, so argv must outlive them.
 */
#include "cli/Arguments.h"

#include <cwchar>

#include "cli/Modes.h"

namespace {

// HelpText falls back to this text when an action has no table row. The 30 second default and the
// 1 to 86400 range are written out here and must stay in step with the Arguments default,
// SecondsOf and the --timeout error message.
const wchar_t kUsage[] =
    L"Usage: kelvane COMMAND [ARGUMENTS]\n"
    L"\n"
    L"Commands:\n"
    L"  types URL [--sort MODE] [--filter MODE] [--async] [--json]\n"
    L"                  print the domain's type names, one per line\n"
    L"  count URL [--async] [--json]\n"
    L"                  print the number of types in the domain\n"
    L"  save URL FILE [--async] [--json]\n"
    L"                  have the controller save the domain as FILE\n"
    L"  reset URL [--async] [--json]\n"
    L"                  have the controller restore the domain as shipped\n"
    L"  settings [--data PATH] [--storage PATH] | --clear\n"
    L"                  show or set the simulator's folders for this user\n"
    L"  help [COMMAND]  show this text, or what COMMAND does (also COMMAND --help)\n"
    L"  --help, -h, /?  the same as help\n"
    L"  --version       show the version\n"
    L"\n"
    L"URL is /controller/CONFIG/domain, for example /demo/CONFIG/Axes.\n"
    L"Sort MODE: ascending (1), ascending-nocase (2), descending (4),\n"
    L"  descending-nocase (5), natural (6), natural-nocase (7), natural-mixed (8).\n"
    L"Filter MODE: letters (1), digits (2), alnum (3).\n"
    L"--async asks through a callback and waits up to 30 seconds for the answer;\n"
    L"  --timeout SECONDS (1 to 86400) waits that long instead.\n"
    L"--json writes one JSON document on stdout instead: the URL and the answer,\n"
    L"  or the failure's HRESULT, its name and the error trace.\n"
    L"--  ends the options: every argument after it is a URL or FILE.\n"
    L"--out-of-process uses Kelvane in its surrogate process, which its opt-in\n"
    L"  registration (register.sh -s) sets up.\n"
    L"\n"
    L"Environment, read by the simulator tavsim.dll whenever a controller opens\n"
    L"in this process (out of process it uses the user's settings instead):\n"
    L"  TAVSIM_DATA     the data folder: one folder per controller, one file per\n"
    L"                  domain; never written (default: tavsim-data beside tavsim.dll)\n"
    L"  TAVSIM_STORAGE  where each controller keeps the files it writes, in a folder\n"
    L"                  of its own name (default: %LOCALAPPDATA%\\tavsim)\n"
    L"Where a variable is not set, the user's settings apply (kelvane settings).\n"
    L"\n"
    L"Exit status: 0 done, 1 a request or writing its output failed, 2 the command\n"
    L"line is wrong, 3 an --async request was accepted but its outcome is unknown.\n";

const wchar_t kTypesHelp[] =
    L"Usage: kelvane types URL [--sort MODE] [--filter MODE] [--async] [--json]\n"
    L"\n"
    L"Prints the type names of the domain that URL names, one per line, as UTF-8,\n"
    L"in the controller's order unless --sort gives another.\n"
    L"  --sort MODE    ascending (1), ascending-nocase (2), descending (4),\n"
    L"                 descending-nocase (5), natural (6), natural-nocase (7),\n"
    L"                 natural-mixed (8)\n"
    L"  --filter MODE  only names made of letters (1), digits (2), or both: alnum (3)\n"
    L"  --async        ask through a callback and wait up to 30 seconds\n"
    L"  --timeout SECONDS  wait that long for the --async answer instead\n"
    L"  --json         one document: {\"command\":\"types\",\"url\":...,\"count\":N,\"names\":[...]}\n"
    L"\n"
    L"Example: kelvane types /demo/CONFIG/Axes --sort natural\n";

const wchar_t kCountHelp[] =
    L"Usage: kelvane count URL [--async] [--json]\n"
    L"\n"
    L"Prints the number of types in the domain that URL names.\n"
    L"  --async        ask through a callback and wait up to 30 seconds\n"
    L"  --timeout SECONDS  wait that long for the --async answer instead\n"
    L"  --json         one document: {\"command\":\"count\",\"url\":...,\"count\":N}\n"
    L"\n"
    L"Example: kelvane count /demo/CONFIG/Axes\n";

const wchar_t kSaveHelp[] =
    L"Usage: kelvane save URL FILE [--async] [--json]\n"
    L"\n"
    L"Has the controller save the domain that URL names as FILE; prints nothing.\n"
    L"Kelvane refuses an empty FILE, one holding a double quote or a control\n"
    L"character, and one longer than 478 characters. The simulator keeps FILE in\n"
    L"the controller's storage folder and takes a plain file name only: no folder,\n"
    L"drive, \"..\", device name or character that a file name cannot hold.\n"
    L"  --async        ask through a callback and wait up to 30 seconds\n"
    L"  --timeout SECONDS  wait that long for the --async answer instead\n"
    L"  --json         one document: {\"command\":\"save\",\"url\":...,\"file\":...}\n"
    L"\n"
    L"Example: kelvane save /demo/CONFIG/Axes backup.cfg\n"
    L"         kelvane save /demo/CONFIG/Axes -- --odd-name\n";

const wchar_t kResetHelp[] =
    L"Usage: kelvane reset URL [--async] [--json]\n"
    L"\n"
    L"Has the controller restore the domain that URL names as it was shipped;\n"
    L"prints nothing. The simulator deletes the stored copy that a save made.\n"
    L"  --async        ask through a callback and wait up to 30 seconds\n"
    L"  --timeout SECONDS  wait that long for the --async answer instead\n"
    L"  --json         one document: {\"command\":\"reset\",\"url\":...}\n"
    L"\n"
    L"Example: kelvane reset /demo/CONFIG/Axes\n";

const wchar_t kSettingsHelp[] =
    L"Usage: kelvane settings [--data PATH] [--storage PATH] | --clear\n"
    L"\n"
    L"Shows the simulator's data and storage folders, in this process and out of\n"
    L"process, and where each comes from: a variable (TAVSIM_DATA, TAVSIM_STORAGE),\n"
    L"the user's setting or the default. Out of process, in Kelvane's surrogate,\n"
    L"no client's variables apply: the user's settings do, else the defaults.\n"
    L"  --data PATH     sets the user's data folder\n"
    L"  --storage PATH  sets the user's storage folder\n"
    L"  --clear         removes both settings: the defaults apply again\n"
    L"The settings are the values DataFolder and StorageFolder of\n"
    L"HKEY_CURRENT_USER\\Software\\Kelvane\\Simulator. Settings that the simulator\n"
    L"refuses (a root folder; a data and a storage folder of which one is or\n"
    L"holds the other) are not kept, and the simulator's reason is shown.\n"
    L"Exit status: 0 done, 1 refused or not written, 2 the command line is wrong.\n"
    L"\n"
    L"Example: kelvane settings --storage \"C:\\plant\\storage\"\n";

// One row per command word that does work. Help and Version have no row, and the lookups by action
// rely on that.
struct Command {
  const wchar_t* name;
  Action action;
  // The parsing loop takes a first positional whatever this number is, so a row with 0 needs a
  // parser of its own, as settings has.
  int positionals;  // URL, and FILE for save
  // When false, --sort and --filter fall through to the unknown option error.
  bool modes;       // --sort and --filter
  const wchar_t* synopsis;
  const wchar_t* help;
};

const Command kCommands[] = {
    {L"types", Action::Types, 1, true, L"kelvane types URL [--sort MODE] [--filter MODE] [--async] [--json]",
     kTypesHelp},
    {L"count", Action::Count, 1, false, L"kelvane count URL [--async] [--json]", kCountHelp},
    {L"save", Action::Save, 2, false, L"kelvane save URL FILE [--async] [--json]", kSaveHelp},
    {L"reset", Action::Reset, 1, false, L"kelvane reset URL [--async] [--json]", kResetHelp},
    {L"settings", Action::Settings, 0, false, L"kelvane settings [--data PATH] [--storage PATH] | --clear",
     kSettingsHelp},
};

bool Is(const wchar_t* a, const wchar_t* b) { return wcscmp(a, b) == 0; }

bool IsHelpOption(const wchar_t* arg) { return Is(arg, L"--help") || Is(arg, L"-h") || Is(arg, L"/?"); }

// The match is exact and case-sensitive: "Types" finds nothing.
const Command* FindCommand(const wchar_t* name) {
  for (const Command& c : kCommands) {
    if (Is(name, c.name)) return &c;
  }
  return nullptr;
}

// Null for an action without a row, so callers must supply their own fallback.
const Command* FindCommand(Action action) {
  for (const Command& c : kCommands) {
    if (c.action == action) return &c;
  }
  return nullptr;
}

// SECONDS of --timeout: a decimal from 1 to 86400; 0 otherwise.
unsigned long SecondsOf(const wchar_t* text) {
  // An empty text skips the loop and gives 0, which the caller rejects just like a literal "0".
  unsigned long seconds = 0;
  for (const wchar_t* c = text; *c; ++c) {
    // The size test comes before the multiplication, so the value never exceeds 86400 * 10 + 9 =
    // 864009 and cannot wrap, however many digits follow. Signs, spaces and letters give 0 too.
    if (*c < L'0' || *c > L'9' || seconds > 86400) return 0;
    seconds = seconds * 10 + static_cast<unsigned long>(*c - L'0');
  }
  // The last digit can still take the value over the limit: "86401" passes the loop, since 8640
  // was in range before its final digit, and is turned down here.
  return seconds <= 86400 ? seconds : 0;
}

// "--sort MODE" or "--sort=MODE": the value, stepping past it; null if missing.
const wchar_t* OptionValue(const wchar_t* option, int argc, wchar_t** argv, int* i) {
  // The caller must have matched argv[*i] with IsOption first, because the character at this
  // length is read without another check.
  const size_t length = wcslen(option);
  const wchar_t* arg = argv[*i];
  // "--sort=" gives an empty string here, not null, so callers see a value that is present but
  // empty.
  if (arg[length] == L'=') return arg + length + 1;
  if (*i + 1 >= argc) return nullptr;
  // Moving the caller's index keeps its loop from reading the value again as an argument. The next
  // argument is taken whatever it looks like, even if it starts with dashes.
  return argv[++*i];
}

bool IsOption(const wchar_t* arg, const wchar_t* name) {
  const size_t length = wcslen(name);
  // The character after the name must end the argument or be "=": "--sort=natural" matches
  // "--sort", while "--sorted" does not.
  return wcsncmp(arg, name, length) == 0 && (arg[length] == L'\0' || arg[length] == L'=');
}

// Returns false in every case, so a parser can record the error and leave in one statement. Both
// pointers are kept as given, so they must be literals or argv entries, not temporary buffers.
bool Fail(UsageError* error, const wchar_t* problem, const wchar_t* subject = L"") {
  error->problem = problem;
  error->subject = subject;
  return false;
}

// --json anywhere before "--", so that even a wrong command line is answered
// with a document when one was asked for.
bool AsksForJson(int argc, wchar_t** argv) {
  for (int i = 1; i < argc; ++i) {
    // What follows "--" is an operand: in "save URL -- --json" the last word is the FILE and asks
    // for no document.
    if (Is(argv[i], L"--")) return false;
    if (Is(argv[i], L"--json")) return true;
  }
  return false;
}

bool ParseHelp(int argc, wchar_t** argv, Arguments* out, UsageError* error) {
  out->action = Action::Help;
  // With no command named, helpFor keeps the Help value from the reset record, which selects the
  // text for the whole program.
  if (argc == 2) return true;
  if (argc > 3) return Fail(error, L"too many arguments: ", argv[3]);
  const Command* command = FindCommand(argv[2]);
  if (!command) return Fail(error, L"unknown command: ", argv[2]);
  out->helpFor = command->action;
  return true;
}

// Settings has its own option set: --async, --timeout and a bare "--" end as unknown options here,
// and any plain word is one argument too many. With no arguments at all it succeeds with both
// folders null and clearSettings false.
bool ParseSettings(int argc, wchar_t** argv, Arguments* out, UsageError* error) {
  for (int i = 2; i < argc; ++i) {
    const wchar_t* arg = argv[i];
    // Help wins over whatever stands after it, but a mistake before it has already been reported.
    if (IsHelpOption(arg)) {
      out->action = Action::Help;
      out->helpFor = Action::Settings;
      return true;
    }
    const bool data = IsOption(arg, L"--data");
    if (data || IsOption(arg, L"--storage")) {
      const wchar_t* option = data ? L"--data" : L"--storage";
      // Picks the field to fill, so both options share the checks below. Null means not given yet,
      // which is why the duplicate test must come before the assignment.
      const wchar_t** folder = data ? &out->dataFolder : &out->storageFolder;
      if (*folder) return Fail(error, data ? L"--data given twice" : L"--storage given twice");
      *folder = OptionValue(option, argc, argv, &i);
      if (!*folder) return Fail(error, data ? L"--data needs a PATH" : L"--storage needs a PATH");
      // The option's name is the subject here because the value itself is empty and would show
      // nothing.
      if (!**folder) return Fail(error, L"an empty PATH is no folder: ", option);
    } else if (Is(arg, L"--clear")) {
      if (out->clearSettings) return Fail(error, L"--clear given twice");
      out->clearSettings = true;
    } else if (arg[0] == L'-' && arg[1] == L'-') {
      return Fail(error, L"unknown option: ", arg);
    } else {
      return Fail(error, L"too many arguments: ", arg);
    }
  }
  // Tested after the loop so that the conflict is found in either order of the options.
  if (out->clearSettings && (out->dataFolder || out->storageFolder)) {
    return Fail(error, L"--clear takes no --data or --storage");
  }
  return true;
}

}  // namespace

bool ParseArguments(int argc, wchar_t** argv, Arguments* out, UsageError* error) {
  *out = Arguments();
  *error = UsageError();
  // Must follow the reset of the record, which would clear it, and precede the first failure, so
  // that an early error such as an unknown command still carries the request for JSON.
  out->json = AsksForJson(argc, argv);
  if (argc < 2) return Fail(error, L"no command given");
  const wchar_t* name = argv[1];
  if (IsHelpOption(name) || Is(name, L"help")) return ParseHelp(argc, argv, out, error);
  if (Is(name, L"--version")) {
    out->action = Action::Version;
    return argc == 2 || Fail(error, L"--version takes no arguments");
  }
  const Command* command = FindCommand(name);
  if (!command) return Fail(error, L"unknown command: ", name);
  out->action = command->action;
  out->command = command->name;
  // Branches off before the loop below, which would accept a URL for any command.
  if (command->action == Action::Settings) return ParseSettings(argc, argv, out, error);

  int positionals = 0;
  // Cleared by the first "--". Each option branch tests it, so later arguments, even a second
  // "--", fall through to the positionals. In "save /demo/CONFIG/Axes -- --odd-name" the URL makes
  // positionals 1, "--" clears the flag, and "--odd-name" becomes the file.
  bool options = true;
  for (int i = 2; i < argc; ++i) {
    const wchar_t* arg = argv[i];
    if (options && Is(arg, L"--")) {
      options = false;
    } else if (options && IsHelpOption(arg)) {
      // Returns before the checks for missing operands, so "types --help" works without a URL.
      out->action = Action::Help;
      out->helpFor = command->action;
      return true;
    } else if (options && command->modes && IsOption(arg, L"--sort")) {
      // Zero doubles as "not given", which holds because a mode of 0 is refused below.
      if (out->sortMode) return Fail(error, L"--sort given twice");
      const wchar_t* value = OptionValue(L"--sort", argc, argv, &i);
      if (!value) return Fail(error, L"--sort needs a MODE");
      out->sortMode = SortModeOf(value);
      if (!out->sortMode) return Fail(error, L"unknown sort mode: ", value);
    } else if (options && command->modes && IsOption(arg, L"--filter")) {
      if (out->filterMode) return Fail(error, L"--filter given twice");
      const wchar_t* value = OptionValue(L"--filter", argc, argv, &i);
      if (!value) return Fail(error, L"--filter needs a MODE");
      out->filterMode = FilterModeOf(value);
      if (!out->filterMode) return Fail(error, L"unknown filter mode: ", value);
    } else if (options && Is(arg, L"--async")) {
      out->async = true;
    } else if (options && IsOption(arg, L"--timeout")) {
      // A separate flag is needed because timeoutSeconds starts at 30 and cannot show whether the
      // option was given.
      if (out->timeoutGiven) return Fail(error, L"--timeout given twice");
      const wchar_t* value = OptionValue(L"--timeout", argc, argv, &i);
      if (!value) return Fail(error, L"--timeout needs SECONDS");
      out->timeoutSeconds = SecondsOf(value);
      if (!out->timeoutSeconds) return Fail(error, L"--timeout takes 1 to 86400 seconds, not ", value);
      out->timeoutGiven = true;
    } else if (options && Is(arg, L"--json")) {
      // The look-ahead has already set this; the branch is needed so that --json is not refused as
      // an unknown option.
      out->json = true;
    } else if (options && Is(arg, L"--out-of-process")) {
      out->outOfProcess = true;
    } else if (options && arg[0] == L'-' && arg[1] == L'-') {
      return Fail(error, L"unknown option: ", arg);
    } else if (positionals == 0) {
      out->url = arg;
      ++positionals;
    } else if (positionals < command->positionals) {
      out->file = arg;
      ++positionals;
    } else {
      return Fail(error, L"too many arguments: ", arg);
    }
  }
  if (positionals == 0) return Fail(error, L"missing URL");
  if (positionals < command->positionals) return Fail(error, L"missing FILE");
  // Waits until the whole line is read, since --timeout may stand before --async.
  if (out->timeoutGiven && !out->async) return Fail(error, L"--timeout applies only with --async");
  return true;
}

const wchar_t* HelpText(Action action) {
  const Command* command = FindCommand(action);
  return command ? command->help : kUsage;
}

const wchar_t* Synopsis(Action action) {
  const Command* command = FindCommand(action);
  return command ? command->synopsis : L"kelvane COMMAND [ARGUMENTS]";
}

// The fallback is null rather than a text, so callers must allow for it with Help and Version.
const wchar_t* CommandName(Action action) {
  const Command* command = FindCommand(action);
  return command ? command->name : nullptr;
}
