// Operations of rooms that the start-up and the main loop call. Each is
// declared here until its room provides it in a header of its own.
#pragma once

#include <cstdint>
#include <string_view>

// Messages and the operating styles.
// One key pressed while a message is keyed (it reads the key). For now a
// character goes to the entry line's key table and an extended key is
// dropped.
void HandleSendingKey();
// F1 to F9 in the entry line: the slot and the contact's bookkeeping.
void FunctionKeyAction(int n);
void InsAction();
void EnterKey();
void RunAutoCq();
void RunKeyboardSender();
void EditSerial();
// Carries out the requests left by keys pressed during sending.
void ProcessPendingSends();

// Training.
void SimReply();
// Until its callers include it themselves.
#include "logfile/mistakes_list.h"  // RecordTrainingMistakes
