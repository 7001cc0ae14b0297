/*
 * Turns the program's arguments into one CommandLine value, and holds the texts that --help and
 * --version print. Parsing is a single pass from left to right that ends at the first help,
 * version or refused argument, so what stands earlier on the line decides. Nothing is printed or
 * opened by the parser itself: the action, the folders, the names and the error text are all
 * handed back to the caller.
 */
#include "shell/command_line.h"

#include "platform/voice_files.h"

// A refusal keeps what was read before it: "--adif --bogus" comes back with action kAdif and an
// error. The caller therefore has to look at error before it acts on action.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  bool adifGiven = false;
  // An index rather than a range loop, because options that take a value consume the next argument
  // by moving i on.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto refuse = [&line](std::string why) {
      line.error = std::move(why);
      return line;
    };
    // Later arguments are not looked at: "--help --bogus" gives the help, while "--bogus --help"
    // is refused.
    if (a == "--help" || a == "-h") {
      line.action = CommandLine::Action::kHelp;
      return line;
    }
    if (a == "--version" || a == "-V") {
      line.action = CommandLine::Action::kVersion;
      return line;
    }
    // The next argument is taken as the folder whatever it looks like, so "-C --adif" names a
    // folder called "--adif".
    if (a == "-C") {
      if (i + 1 >= args.size()) return refuse("-C needs a folder: -C DIR");
      if (args[i + 1].empty()) return refuse("-C needs a folder, not an empty name");
      line.directories.push_back(args[++i]);
    } else if (a.starts_with("-C")) {
      // The joined form: "-C/logs" gives "/logs". It cannot be empty here, as a bare -C went to
      // the branch above.
      line.directories.push_back(a.substr(2));
    } else if (a == "--adif" || a.starts_with("--adif=")) {
      if (adifGiven) return refuse("--adif given twice");
      adifGiven = true;
      line.action = CommandLine::Action::kAdif;
      // "--adif" has 6 characters, so a longer argument has the "=" at index 6 and the name from 7
      // on: "--adif=my.cbr" gives "my.cbr".
      if (a.size() > 6) {
        line.adifLog = a.substr(7);
        if (line.adifLog.empty()) return refuse("--adif= needs a log file name");
      } else if (i + 1 < args.size() && !args[i + 1].starts_with("-")) {
        // Taken only when it does not start with "-": in "--adif -C DIR" the name stays empty,
        // which means the default log, and -C is read as an option next. A log whose name starts
        // with "-" needs the "=" form.
        line.adifLog = args[++i];
      }
    } else if (a == "--record" || a == "--play" || a.starts_with("--record=") || a.starts_with("--play=")) {
      const bool record = a.starts_with("--record");
      const std::string option = record ? "--record" : "--play";
      // An action chosen earlier on the line refuses this one, as in "--record F1 --play F2".
      if (line.action != CommandLine::Action::kRun) return refuse(option + " goes alone, with -C only");
      line.action = record ? CommandLine::Action::kRecord : CommandLine::Action::kPlay;
      if (a.size() > option.size()) {
        // Skips the option and its "=": for "--play=F1" the option is 6 long and the name starts
        // at 7.
        line.voiceName = a.substr(option.size() + 1);
      } else if (i + 1 < args.size()) {
        line.voiceName = args[++i];
      }
      // Checked for both forms, so an unknown message is refused while parsing, before a recording
      // or playback starts.
      if (VoiceFileOfName(line.voiceName).empty())
        return refuse(option + " needs a message: F1-F10, SF1-SF10, TU, a letter, a digit or /");
    } else if (a.starts_with("-")) {
      return refuse("unknown option '" + a + "'");
    } else {
      // A bare file name is not guessed to be a log. The second name in "--adif A B" ends here
      // too, since --adif takes one.
      return refuse("unexpected argument '" + a + "' (a log to export goes after --adif)");
    }
  }
  return line;
}

// Written out by hand: a new option, file or exit code has to be added here as well as in the code
// that handles it.
std::string UsageText() {
  return "Usage: tamrod [-C DIR]               run the logger (in an 80 x 25 terminal)\n"
         "       tamrod [-C DIR] --adif [LOG]  write the log as ADIF beside it, and end\n"
         "       tamrod [-C DIR] --record MSG  record a voice message, Enter ends it\n"
         "       tamrod [-C DIR] --play MSG    play a voice message\n"
         "       tamrod --help | --version\n"
         "\n"
         "A contest logger with a Morse keyer for the TAMROD HF contest. It works in\n"
         "the current folder, or in DIR with -C.\n"
         "\n"
         "Options:\n"
         "  -C DIR        work in the contest folder DIR\n"
         "  --adif [LOG]  write LOG (default: the log of the callsign in Tamrod.ini) in\n"
         "                ADIF 3.1.4 to CALL.adi beside it, for a logbook; no terminal\n"
         "                is needed\n"
         "  --record MSG  record the phone message MSG (F1-F10, SF1-SF10, TU, or a\n"
         "                letter, digit or / that Ins spells calls with) from the default\n"
         "                capture device into Voice/MSG.wav (Voice/letters/ for the\n"
         "                letters), showing its level, until Enter\n"
         "  --play MSG    play Voice/MSG.wav on the sound device, to check it\n"
         "  -h, --help    this text\n"
         "  -V, --version the version\n"
         "\n"
         "Files in the folder (names in any letter case):\n"
         "  Tamrod.ini    settings of the last run, written at the quit\n"
         "  Texts.lst     the CW messages of F1-F10 and Shift+F1-F10\n"
         "  Stns.lst      callsigns of likely participants\n"
         "  Tamrod.lck    the folder's lock: one tamrod at a time works in a folder\n"
         "  Ports.ini     optional: keying ports to devices (COM1=/dev/ttyUSB0) or to\n"
         "                keyers that take text (COM2=winkeyer:/dev/ttyUSB1,\n"
         "                COM3=cwdaemon:127.0.0.1:6789, COM4=rig), the sidetone's ALSA\n"
         "                device (SOUND=hw:1) and the PTT of the phone messages\n"
         "                (PTT=COM1, PTT=RIG; none: VOX)\n"
         "  Rig.ini       optional: the rig whose frequency the band follows (Hamlib)\n"
         "  Trainer.ini   optional: the trainer's band (callers, noise, fading...)\n"
         "  Voice/        optional: the phone messages F1.wav ... SF10.wav, TU.wav and\n"
         "                letters/A.wav ... 9.wav, slash.wav, which Ins spells with\n"
         "  Address.ini   optional: where the logs are sent (CW=..., PH=...)\n"
         "  CALL.CBR      the log, a Cabrillo file, complete after every contact\n"
         "  CALL.BAK      the previous log;  CALL.ubn  the mistakes of a TRAINING run\n"
         "  CALL.adi      the log in ADIF, written at every quit\n"
         "\n"
         "The first minute: any key passes the memory check; in the setup Enter takes\n"
         "a step, Ctrl+Enter the previous setup, Shift+Tab goes back. In the main\n"
         "screen type the call, Space to the exchange, F1-F10 / Ins / Enter send,\n"
         "'+' logs, Alt+H is the help, Alt+X quits (and saves). Alt+X leaves any step.\n"
         "\n"
         "Exit codes: 0 a normal end; 1 a file could not be read or written, or\n"
         "another tamrod works in the folder (the message says which); 2 a wrong\n"
         "command line, or no terminal to run in.\n";
}

// The caller passes in what the build has. Each part that is absent adds a line of its own, so a
// full build reports the version alone.
std::string VersionText(bool withSound, bool withRig) {
  std::string text = std::string("tamrod ") + ProgramVersion() + "\n";
  if (!withSound) text += "built without sound: the sidetone and the trainer are silent\n";
  if (!withRig) text += "built without Hamlib: no rig control (Rig.ini, COM4=rig, PTT=RIG)\n";
  return text;
}
