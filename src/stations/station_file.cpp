#include "stations/station_file.h"

#include <optional>
#include <string>

#include "platform/cp866.h"
#include "platform/platform.h"
#include "shell/shell_state.h"
#include "shell/text_toolkit.h"
#include "stations/station_list.h"

namespace {

void ShowLoadingNotice() {
  TextScreen& s = Screen();
  SelectWindow(25, 10, 66, 16);
  s.TextColor(Shell().TextColour);
  s.WriteLn("  Reading stations data...");
  s.TextColor(kYellow);
  s.WriteLn("  Считываются и сортируются позывные"_cp866);
  s.WriteLn("возможных участников  из  \"STNS.LST\"."_cp866);
  s.WriteLn("Вы можете добавить в этот файл любые"_cp866);
  s.WriteLn("позывные (не обязательно в алфавитном"_cp866);
  s.WriteLn("порядке), если их нет в предложенном"_cp866);
  // The last line has no line end, so the window does not scroll.
  s.Write("списке."_cp866);
}

}  // namespace

void LoadStationList() {
  const std::optional<std::string> text = Sys().files->ReadFile(kStationListFile);
  // A list that cannot be read is no list: the stations logged are added as
  // they come.
  if (!text) return;
  ShowLoadingNotice();
  BuildStationList(*text);
  // Keys typed while the list was read are not meant for what comes next.
  while (KeyPressed()) ReadKey();
}
