#include "platform/real/terminal.h"

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwchar>

#include "platform/cp866.h"

namespace {

// What the signal handlers need to give the terminal back: plain data,
// touched only with async-signal-safe calls.
struct SavedModes {
  int fd = -1;
  termios modes{};
  bool valid = false;
};
SavedModes gSavedIn, gSavedOut;
volatile sig_atomic_t gActive = 0;
int gOutFd = -1;
char gRestoreText[256];
std::size_t gRestoreLength = 0;
int gResizePipe[2] = {-1, -1};

void RestoreModes(const SavedModes& s, int when) {
  if (s.valid) tcsetattr(s.fd, when, &s.modes);
}

// Leaves the alternate screen, shows the cursor and resets the colours, then
// puts the tty modes back. Safe inside a signal handler.
void EmergencyRestore() {
  if (!gActive) return;
  gActive = 0;
  if (gRestoreLength > 0) {
    [[maybe_unused]] const ssize_t n = write(gOutFd, gRestoreText, gRestoreLength);
  }
  RestoreModes(gSavedIn, TCSANOW);
  RestoreModes(gSavedOut, TCSANOW);
}

void OnFatalSignal(int sig) {
  EmergencyRestore();
  raise(sig);  // the default action now: the process ends as killed by sig
}

void OnResize(int) {
  const int saved = errno;
  const char b = 1;
  [[maybe_unused]] const ssize_t n = write(gResizePipe[1], &b, 1);
  errno = saved;
}

void InstallSignalHandlers() {
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnResize;
  sa.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &sa, nullptr);

  // Installed before ncurses starts, so that it leaves these alone.
  sa.sa_handler = OnFatalSignal;
  sa.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT}) sigaction(sig, &sa, nullptr);
  // Crash signals only where no one else (a sanitizer) watches them.
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_DFL && !(old.sa_flags & SA_SIGINFO))
      sigaction(sig, &sa, nullptr);
  }
}

void AppendText(const char* s) {
  const std::size_t n = std::strlen(s);
  if (gRestoreLength + n > sizeof gRestoreText) return;
  std::memcpy(gRestoreText + gRestoreLength, s, n);
  gRestoreLength += n;
}

void AppendCapability(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return;
  AppendText(s);
}

// xterm's modifyOtherKeys, level 1, and back to the terminal's default.
constexpr const char* kModifiedKeysOn = "\x1b[>4;1m";
constexpr const char* kModifiedKeysOff = "\x1b[>4m";
// The keypad's application and numeric modes (DECKPAM, DECKPNM), which
// every VT100-like terminal knows whatever its description says.
constexpr const char* kKeypadApplication = "\x1b=";
constexpr const char* kKeypadNumeric = "\x1b>";

void WriteAll(int fd, const char* s) {
  std::size_t n = std::strlen(s);
  while (n > 0) {
    const ssize_t w = write(fd, s, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    s += w;
    n -= static_cast<std::size_t>(w);
  }
}

// DOS colour numbers (blue 1, red 4, brown 6) to curses ones (red 1, blue 4,
// yellow 3).
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

}  // namespace

std::string TooSmallMessage(int cols, int rows) {
  return "tamrod needs a terminal of at least 80 x 25; this one is " + std::to_string(cols) + " x " +
         std::to_string(rows);
}

Terminal::Terminal() = default;
Terminal::~Terminal() { Close(); }

bool Terminal::Open(int inFd, int outFd, std::string* error, const char* termType) {
  if (gActive) {
    *error = "the terminal is already open";
    return false;
  }
  if (gResizePipe[0] < 0 && pipe2(gResizePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    *error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  InstallSignalHandlers();

  gSavedIn.fd = inFd;
  gSavedIn.valid = tcgetattr(inFd, &gSavedIn.modes) == 0;
  gSavedOut.fd = outFd;
  gSavedOut.valid = tcgetattr(outFd, &gSavedOut.modes) == 0;
  outFile_ = fdopen(dup(outFd), "w");
  inFile_ = fdopen(dup(inFd), "r");
  if (outFile_ == nullptr || inFile_ == nullptr) {
    *error = std::string("cannot open the terminal: ") + std::strerror(errno);
    if (outFile_) std::fclose(outFile_);
    if (inFile_) std::fclose(inFile_);
    outFile_ = inFile_ = nullptr;
    return false;
  }
  screen_ = newterm(termType, outFile_, inFile_);
  if (screen_ == nullptr) {
    const char* term = termType ? termType : std::getenv("TERM");
    *error = std::string("cannot use the terminal type \"") + (term ? term : "") + "\"";
    std::fclose(outFile_);
    std::fclose(inFile_);
    outFile_ = inFile_ = nullptr;
    return false;
  }
  set_term(screen_);
  // A terminal that cannot move the cursor (TERM=dumb, an editor's shell
  // buffer) would show the screen as a stream of garbage.
  const char* cup = tigetstr(const_cast<char*>("cup"));
  if (cup == nullptr || cup == reinterpret_cast<char*>(-1)) {
    const char* term = termType ? termType : std::getenv("TERM");
    *error = std::string("the terminal type \"") + (term ? term : "") + "\" cannot position the cursor";
    endwin();
    RestoreModes(gSavedIn, TCSADRAIN);
    RestoreModes(gSavedOut, TCSADRAIN);
    delscreen(screen_);
    screen_ = nullptr;
    std::fclose(outFile_);
    std::fclose(inFile_);
    outFile_ = inFile_ = nullptr;
    return false;
  }
  inFd_ = inFd;
  outFd_ = outFd;

  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  // Input is not read through curses; this only puts the terminal's keypad
  // in application mode, so that its Enter comes as ESC O M (plain Enter)
  // and not as the LF that tmux sends otherwise, which reads as Ctrl+Enter.
  keypad(stdscr, TRUE);
  typeahead(-1);  // pending input must not hold back a screen update
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);

  // Raw input as the keyboard decoder wants it: every byte at once, no flow
  // control, no signal keys, CR and LF kept apart (Enter and Ctrl+J).
  termios t{};
  if (tcgetattr(inFd, &t) == 0) {
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT |
                                        PARMRK | INPCK);
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(inFd, TCSANOW, &t);
  }
  def_prog_mode();  // ncurses puts these modes back after a suspend

  SetUpColours();
  for (int b = 0; b < 256; ++b) {
    const char32_t cp = cp866::kToUnicode[b];
    glyphOf_[b] = wcwidth(static_cast<wchar_t>(cp)) == 1 ? static_cast<wchar_t>(cp) : L'?';
  }

  gRestoreLength = 0;
  AppendCapability("sgr0");
  AppendCapability("op");
  AppendCapability("cnorm");
  AppendCapability("rmkx");
  AppendText(kKeypadNumeric);
  AppendCapability("rmcup");

  // Most terminals send Ctrl+Enter as a plain Enter; with xterm's
  // modifyOtherKeys (which tmux honours when its extended-keys option is on)
  // it comes as an escape sequence of its own. Terminals that do not know
  // the request ignore it; the Linux console is not asked at all.
  // A description without a keypad string (TERM=linux, also inside tmux)
  // leaves the keypad numeric, and its Enter comes as LF: Ctrl+Enter, which
  // logs without sending. The standard escape asks for it in any case.
  WriteAll(outFd, kKeypadApplication);
  askedForModifiedKeys_ = std::strncmp(termname(), "linux", 5) != 0;
  if (askedForModifiedKeys_) {
    WriteAll(outFd, kModifiedKeysOn);
    AppendText(kModifiedKeysOff);
  }
  gOutFd = outFd;
  gActive = 1;
  open_ = true;

  curs_set(1);
  rows_ = LINES;
  cols_ = COLS;
  tooSmall_ = rows_ < kScreenRows || cols_ < kScreenCols;
  redrawAll_ = true;
  return true;
}

void Terminal::SetUpColours() {
  pairOf_.fill(0);
  attrsOf_.fill(A_NORMAL);
  const bool colour = has_colors() && start_color() == OK;
  const bool sixteen = colour && COLORS >= 16;
  const int fgCount = sixteen ? 16 : 8;
  const int combos = fgCount * 8;
  // With too few pairs, light grey on black takes pair 0 (the default).
  const bool packed = colour && COLOR_PAIRS - 1 < combos;
  for (int a = 0; a < 256; ++a) {
    const int fg = a & 0x0F, bg = (a >> 4) & 0x07;
    unsigned attrs = A_NORMAL;
    if (!sixteen && fg >= 8) attrs |= A_BOLD;  // bright as bold on 8 colours
    if (!colour && bg != 0) attrs |= A_REVERSE;
    attrsOf_[a] = attrs;
    if (!colour) continue;
    const int fgIndex = sixteen ? fg : (fg & 7);
    const int index = bg * fgCount + fgIndex;
    int pair = index + 1;
    if (packed) {
      const int greyOnBlack = 7;
      pair = index == greyOnBlack ? 0 : (index < greyOnBlack ? index + 1 : index);
    }
    if (pair >= COLOR_PAIRS) pair = 0;
    pairOf_[a] = static_cast<short>(pair);
  }
  if (!colour) return;
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < fgCount; ++fg) {
      const int a = bg << 4 | fg;
      if (pairOf_[a] == 0) continue;
      const short f = static_cast<short>(kCursesColour[fg & 7] + (fg >= 8 ? 8 : 0));
      init_pair(pairOf_[a], f, kCursesColour[bg]);
    }
  }
}

void Terminal::Close() {
  if (!open_) return;
  gActive = 0;
  set_term(screen_);
  endwin();
  WriteAll(outFd_, kKeypadNumeric);
  if (askedForModifiedKeys_) WriteAll(outFd_, kModifiedKeysOff);
  RestoreModes(gSavedIn, TCSADRAIN);
  RestoreModes(gSavedOut, TCSADRAIN);
  delscreen(screen_);
  std::fclose(outFile_);
  std::fclose(inFile_);
  screen_ = nullptr;
  outFile_ = inFile_ = nullptr;
  open_ = false;
}

int Terminal::ResizeFd() const { return gResizePipe[0]; }

void Terminal::HandleResize() {
  char buf[64];
  while (read(gResizePipe[0], buf, sizeof buf) > 0) {
  }
  if (!open_) return;
  winsize ws{};
  if (ioctl(outFd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    resizeterm(ws.ws_row, ws.ws_col);
  rows_ = LINES;
  cols_ = COLS;
  tooSmall_ = rows_ < kScreenRows || cols_ < kScreenCols;
  clearok(curscr, TRUE);  // what the terminal shows now is unknown
  redrawAll_ = true;
}

void Terminal::DrawTooSmall() {
  erase();
  attrset(A_NORMAL);
  mvaddstr(0, 0, TooSmallMessage(cols_, rows_).c_str());
  refresh();
}

void Terminal::Render(const TextScreen& screen) {
  if (!open_) return;
  if (!redrawAll_ && screen.Version() == drawnVersion_) return;
  drawnVersion_ = screen.Version();
  const bool all = redrawAll_;
  redrawAll_ = false;
  if (tooSmall_) {
    if (all) DrawTooSmall();
    return;
  }
  if (all) erase();  // also blanks whatever lies beyond 80 x 25
  bool changed = all;
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      const Cell& cell = screen.At(c + 1, r + 1);
      if (!all && shown_[r][c] == cell) continue;
      shown_[r][c] = cell;
      changed = true;
      const wchar_t text[2] = {glyphOf_[cell.ch], 0};
      cchar_t cc;
      setcchar(&cc, text, attrsOf_[cell.attr], pairOf_[cell.attr], nullptr);
      mvadd_wch(r, c, &cc);  // ERR in the last cell only means no wrap
    }
  }
  const int row = std::clamp(screen.CursorRow(), 1, kScreenRows) - 1;
  const int col = std::clamp(screen.CursorCol(), 1, kScreenCols) - 1;
  if (!changed && row == cursorRow_ && col == cursorCol_) return;
  cursorRow_ = row;
  cursorCol_ = col;
  move(row, col);
  refresh();
}
