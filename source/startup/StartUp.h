#pragma once
// The program's entry point: start-up in its fixed order, the launcher's run, and the last line of error
// handling. main (WinMain.cpp) prepares the process and calls it.
#include "win32.h"

// Exit codes: 0 after the launcher quits and after the colour-depth refusal; 1 when another instance was
// brought to the front; 2 to 5 after a fatal error (Tessel::EFailed, MsgException, std::bad_alloc, anything
// else).
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);

// "/audio list": prints the playback devices the desktop reports, one name a line, for "/audio NAME" and
// "options.ini"; returns the exit code 0. It needs neither the data nor the single-instance lock.
int ListAudioDevices();
