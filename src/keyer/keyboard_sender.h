// The keyboard sender (Alt+K): every character typed is keyed at once at
// the set speed, with PTT held on until the sender is left.
#pragma once

void RunKeyboardSender();
// A key read while one of the sender's messages goes out: Esc and Alt+K stop
// it, the speed keys step the speed of the rest of it at once, any other key
// waits for its end.
void SenderMessageKey();
