/*
 * Turns argv into an Arguments value, or into a message saying why it cannot. The first word is
 * matched against the help and version spellings, then against a table of commands, and the
 * matching row decides which options the loop over the remaining words accepts and how many
 * positionals it takes. Options and positionals may be mixed in any order after the command. The
 * strings stored in the result and in `*subject` are not copied: they point into argv, or to a
 * literal, so argv must outlive them.
 */
#include "cli/Arguments.h"

#include <cwchar>

#include "cli/Modes.h"

const wchar_t kUsage[] =
    L"Usage: kelvane COMMAND [ARGUMENTS]\n"
    L"\n"
    L"Commands:\n"
    L"  types URL [--sort MODE] [--filter MODE] [--async] [--json]\n"
    L"                  print the domain's type names, one per line\n"
    L"  count URL [--async] [--json]\n"
    L"                  print the number of types in the domain\n"
    L"  save URL FILE   have the controller save the domain as FILE\n"
    L"  reset URL       have the controller restore the domain as shipped\n"
    L"  --help          show this text\n"
    L"  --version       show the version\n"
    L"\n"
    L"URL is /controller/CONFIG/domain, for example /demo/CONFIG/Axes.\n"
    L"Sort MODE: ascending (1), ascending-nocase (2), descending (4),\n"
    L"  descending-nocase (5), natural (6), natural-nocase (7), natural-mixed (8).\n"
    L"Filter MODE: letters (1), digits (2), alnum (3).\n"
    L"--async asks through a callback and waits up to 30 seconds for the answer.\n"
    L"--json writes one JSON document on stdout instead: the URL, the count and\n"
    L"  the names, or the failure's HRESULT, its name and the error trace.\n"
    L"--out-of-process (any command with a URL) uses Kelvane in its surrogate\n"
    L"  process, which its opt-in registration (register.sh -s) sets up.\n"
    L"\n"
    L"Exit status: 0 done, 1 a request failed, 2 the command line is wrong.\n";

namespace {

// `positionals` is both the maximum and the required number, URL included. `modes` admits --sort
// and --filter.
struct Command {
  const wchar_t* name;
  Action action;
  int positionals;  // URL, and FILE for save
  bool modes;
  // Admits --json as well as --async; where it is false, both words end in the unknown option
  // branch.
  bool async;
};

const Command kCommands[] = {
    {L"types", Action::Types, 1, true, true},
    {L"count", Action::Count, 1, false, true},
    {L"save", Action::Save, 2, false, false},
    {L"reset", Action::Reset, 1, false, false},
};

bool Is(const wchar_t* a, const wchar_t* b) { return wcscmp(a, b) == 0; }

// "--sort MODE" or "--sort=MODE": the value, stepping past it; null if missing.
const wchar_t* OptionValue(const wchar_t* option, int argc, wchar_t** argv, int* i) {
  // The caller has matched either the bare option or the option with '=', so arg[length] is '=' or
  // the closing null. "--sort=4" has length 6 and yields "4"; "--sort=" yields an empty text, not
  // null.
  const size_t length = wcslen(option);
  const wchar_t* arg = argv[*i];
  if (arg[length] == L'=') return arg + length + 1;
  if (*i + 1 >= argc) return nullptr;
  // Moving *i keeps the loop from reading the value again as a positional. The next word is taken
  // whatever it looks like: in "--sort --json" the MODE is "--json".
  return argv[++*i];
}

// The result is false in every case, so a caller can report and return in one expression.
bool Fail(const wchar_t** problem, const wchar_t* message, const wchar_t** subject,
          const wchar_t* what) {
  *problem = message;
  *subject = what;
  return false;
}

}  // namespace

// `*out` is reset first but may be partly filled when parsing fails, and `*problem` is left
// untouched on success.
bool ParseArguments(int argc, wchar_t** argv, Arguments* out, const wchar_t** problem,
                    const wchar_t** subject) {
  *out = Arguments();
  *subject = L"";
  if (argc < 2) return Fail(problem, L"no command given; try kelvane --help", subject, L"");
  const wchar_t* name = argv[1];
  if (Is(name, L"--help") || Is(name, L"-h") || Is(name, L"help")) {
    out->action = Action::Help;
    return argc == 2 || Fail(problem, L"--help takes no arguments", subject, L"");
  }
  if (Is(name, L"--version")) {
    out->action = Action::Version;
    return argc == 2 || Fail(problem, L"--version takes no arguments", subject, L"");
  }
  const Command* command = nullptr;
  for (const Command& c : kCommands) {
    if (Is(name, c.name)) command = &c;
  }
  if (!command) return Fail(problem, L"unknown command: ", subject, name);
  out->action = command->action;

  int positionals = 0;
  for (int i = 2; i < argc; ++i) {
    const wchar_t* arg = argv[i];
    // The prefix of 7 characters includes the '=', so "--sorted" does not match and is refused as
    // an unknown option.
    if (command->modes && (Is(arg, L"--sort") || wcsncmp(arg, L"--sort=", 7) == 0)) {
      // Zero stands for "not given" here and for "unknown" below, so a valid mode must never be 0.
      if (out->sortMode) return Fail(problem, L"--sort given twice", subject, L"");
      const wchar_t* value = OptionValue(L"--sort", argc, argv, &i);
      if (!value) return Fail(problem, L"--sort needs a MODE", subject, L"");
      out->sortMode = SortModeOf(value);
      if (!out->sortMode) return Fail(problem, L"unknown sort mode: ", subject, value);
    } else if (command->modes && (Is(arg, L"--filter") || wcsncmp(arg, L"--filter=", 9) == 0)) {
      if (out->filterMode) return Fail(problem, L"--filter given twice", subject, L"");
      const wchar_t* value = OptionValue(L"--filter", argc, argv, &i);
      if (!value) return Fail(problem, L"--filter needs a MODE", subject, L"");
      out->filterMode = FilterModeOf(value);
      if (!out->filterMode) return Fail(problem, L"unknown filter mode: ", subject, value);
    } else if (command->async && Is(arg, L"--async")) {
      out->async = true;
    } else if (command->async && Is(arg, L"--json")) {  // the commands that answer with data
      out->json = true;
    } else if (Is(arg, L"--out-of-process")) {
      out->outOfProcess = true;
    } else if (arg[0] == L'-' && arg[1] == L'-') {
      // Only a double dash marks an option; "-x" is taken as a positional.
      return Fail(problem, L"unknown option: ", subject, arg);
    } else if (positionals == 0) {
      out->url = arg;
      ++positionals;
    } else if (positionals < command->positionals) {
      out->file = arg;
      ++positionals;
    } else {
      return Fail(problem, L"too many arguments: ", subject, arg);
    }
  }
  if (positionals == 0) return Fail(problem, L"missing URL", subject, L"");
  // Only save can get here, with 1 positional of its 2.
  if (positionals < command->positionals) return Fail(problem, L"missing FILE", subject, L"");
  return true;
}
