// Operations of rooms that the start-up and the main loop call. Each is
// declared here until its room provides it in a header of its own.
#pragma once

#include <cstdint>
#include <string_view>

void BuildMorseTable();        // keyer
void ReadMessageFile();        // keyer messages
// The keying port and sound step of the setup wizard, and the CW speed
// check after it.
void SelectSoundAndPort();
void CheckCwSpeed();

// The keyer's settings panels.
void EditPttDelay();
void EditAutoCqPause();

// Messages and the operating styles.
void EditMessages();
// The text of message slot 1..25.
std::string_view MessageSlot(int slot);
// Sends a text with keys handled while it is keyed; only in CW and the live
// modes.
void SendText(std::string_view text, bool poll);
// Sends message slot 1..25 as SendText does.
void SendSlot(int slot);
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
