// The keyboard sender (Alt+K): every character typed is keyed at once at
// the set speed, with PTT held on until the sender is left.
#pragma once

void RunKeyboardSender();
