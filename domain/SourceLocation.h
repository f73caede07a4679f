#pragma once
// Every location entry that the component's operations record names this
// file: the path text is kept in full for the debugger output, and the trace
// shows the part after the backslash.
constexpr char kKelvaneImplPath[] = ".\\KelvaneImpl";
