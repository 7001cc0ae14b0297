// What the rooms ask of the shell without knowing it. The shell installs
// its answers when it resets the program's state; before that the rooms get
// none (no tick, no key kept).
//
// WaitTick is the tick the rooms give while they wait: while a message
// sounds, the automatic CQ pauses, the keyboard sender or a simulated
// station keys, it keeps the main screen's clock, the trainer's band, the
// rig and a keyer that takes text current. MainScreenActsOn says whether the
// key map of the main screen carries a key out with an action of its own, so
// that a key pressed while something sounds waits for the end of it.
// AskToQuit is Alt+X, the quit dialogue of the score table's room
// (ConfirmQuit); QuitAtStartUp is Alt+X at a prompt of the start-up
// (LeaveAtStartUp), which ends the program.
//
// KeyWhileSounding is the keyer's handler of a key pressed while one of its
// messages sounds (HandleSendingKey of the operating styles), which the
// engine's waits below it run. The trainer, which stands above the keyer,
// answers the keyer through three: EndTrainerStation ends the simulated
// station when the contact is cleared (EndSimStation), TrainerAnswers lets
// it answer the transmission that was sent (SimReply), and TrainerTakesKey
// carries out the trainer's own keys pressed while something sounds
// (TrainerKeyWhileSounding).
#pragma once

#include <cstdint>

struct ShellCalls {
  void (*tick)() = nullptr;
  bool (*actsOn)(bool extended, std::uint8_t code) = nullptr;
  void (*askToQuit)() = nullptr;
  void (*quitAtStartUp)() = nullptr;
  void (*keyWhileSounding)() = nullptr;
  void (*endTrainerStation)() = nullptr;
  void (*trainerAnswers)() = nullptr;
  bool (*trainerTakesKey)(std::uint8_t scan) = nullptr;
};

void InstallShellCalls(const ShellCalls& calls);
void WaitTick();
bool MainScreenActsOn(bool extended, std::uint8_t code);
void AskToQuit();
// Before the shell has installed its answer the program ends with exit
// code 0 and no word.
[[noreturn]] void QuitAtStartUp();
// Reads the key (before the shell has installed its answer, the key is read
// and dropped).
void KeyWhileSounding();
void EndTrainerStation();
void TrainerAnswers();
bool TrainerTakesKey(std::uint8_t scan);
