// The interface texts in six languages, the interface-language detection and
// the language button's cycle.
#include "shell/ui_texts.h"

#include <algorithm>
#include <cstddef>

#include "bridge/bridge.h"

namespace klv {

// Help texts are ten lines joined by CR LF, none after the last line.
// clang-format off
const std::unordered_map<std::string, TextTable> uiTexts = {
    {"ru",  // Russian
     {
         {"help",
          "Klavorant 2 — наша «Лунтира» от Brennwick.\r\n"
          "\r\n"
          "• Печатай как обычно: если слово набрано не в той раскладке, после пробела оно само исправится и раскладка переключится.\r\n"
          "• Ошибки в словах (кориктора → корректора, превет → привет) тоже исправляются после пробела.\r\n"
          "• Двойной Shift: исправить слово, которое печатаешь; сразу после авто-исправления — отменить его (слово запомнится и больше не тронется); если выделен текст — исправить выделенное.\r\n"
          "• Ctrl+Alt+A — включить/выключить автопереключение (или кнопка ниже).\r\n"
          "• Ctrl+Alt+Q — закрыть программу (или крестик окна).\r\n"
          "• Кнопка «Запуск вместе с компьютером» — чтобы не включать программу каждый раз вручную.\r\n"
          "\r\n"
          "Окно можно свернуть: программа работает, пока оно открыто (свёрнутым)."},
         {"auto_on", "Автопереключение: ВКЛ (нажми, чтобы выключить)"},
         {"auto_off", "Автопереключение: ВЫКЛ (нажми, чтобы включить)"},
         {"spell_on", "Исправление ошибок: ВКЛ (нажми, чтобы выключить)"},
         {"spell_off", "Исправление ошибок: ВЫКЛ (нажми, чтобы включить)"},
         {"start_on", "Запуск вместе с компьютером: ВКЛ (нажми, чтобы выключить)"},
         {"start_off", "Запуск вместе с компьютером: ВЫКЛ (нажми, чтобы включить)"},
         {"lang_btn", "Язык окна: %s (нажми, чтобы сменить)"},
         {"err_auto", "Не получилось изменить автозапуск.\r\nМожно сделать вручную: Win+R → shell:startup → положить туда ярлык Klavorant.exe."},
         {"already", "Klavorant 2 уже запущен."},
         {"err_hook", "Не получилось начать следить за клавиатурой и мышью.\r\nПрограмма закроется; запусти Klavorant.exe ещё раз."},
         {"tray_on", "Klavorant 2 — автопереключение: ВКЛ"},
         {"tray_off", "Klavorant 2 — автопереключение: ВЫКЛ"},
         {"menu_auto", "Автопереключение"},
         {"menu_spell", "Исправление ошибок"},
         {"menu_start", "Запуск вместе с компьютером"},
         {"menu_window", "Открыть окно"},
         {"menu_quit", "Закрыть программу"},
         {"second_ru", "Второй язык: русский (нажми, чтобы сменить)"},
         {"second_uk", "Второй язык: украинский (нажми, чтобы сменить)"},
         {"menu_second_ru", "Второй язык: русский"},
         {"menu_second_uk", "Второй язык: украинский"},
         {"second_both_ru", "Русский и украинский, сначала русский (нажми, чтобы сменить)"},
         {"second_both_uk", "Русский и украинский, сначала украинский (нажми, чтобы сменить)"},
         {"menu_both_ru", "Русский и украинский, сначала русский"},
         {"menu_both_uk", "Русский и украинский, сначала украинский"},
         // The rules per program: the program's file name fills %s.
         {"menu_rule_all", "Исправлять всё в %s"},
         {"menu_rule_nospell", "Только раскладку в %s"},
         {"menu_rule_manual", "Только по двойному Shift в %s"},
         {"menu_rule_off", "Ничего не делать в %s"},
         {"menu_rules_file", "Правила программ…"},
         {"menu_rules_unread", "programmy.txt не читается: правило действует, пока программа не закроется"},
         // The learned-words dialog.
         {"menu_learned", "Запомненные слова…"},
         {"learned_title", "Klavorant 2 — запомненные слова"},
         {"learned_note", "Эти слова программа не трогает. Забудь слово, чтобы оно снова исправлялось."},
         {"learned_add", "Добавить"},
         {"learned_forget", "Забыть"},
         {"learned_close", "Закрыть"},
         {"learned_err", "Не получилось изменить isklyucheniya.txt. Слово забыто, пока программа не закроется."},
         {"menu_fullscreen", "Пауза в полноэкранных программах"},
         {"tray_fullscreen", "Klavorant 2 — пауза: полноэкранная программа"},
     }},
    {"en",  // English
     {
         {"help",
          "Klavorant 2 — a keyboard layout fixer by Brennwick.\r\n"
          "\r\n"
          "• Just type: if a word was typed in the wrong keyboard layout, it is fixed after the space and the layout switches by itself.\r\n"
          "• Typos in words are corrected after the space as well.\r\n"
          "• Double Shift: fix the word you are typing; right after an automatic fix — undo it (the word is remembered and left alone from then on); if text is selected — fix the selection.\r\n"
          "• Ctrl+Alt+A — turn auto switching on or off (or the button below).\r\n"
          "• Ctrl+Alt+Q — close the program (or the window cross).\r\n"
          "• The «Start with the computer» button — so you don't have to start the program by hand every time.\r\n"
          "\r\n"
          "You can minimise the window: the program works while the window is open (minimised)."},
         {"auto_on", "Auto switching: ON (click to turn off)"},
         {"auto_off", "Auto switching: OFF (click to turn on)"},
         {"spell_on", "Typo correction: ON (click to turn off)"},
         {"spell_off", "Typo correction: OFF (click to turn on)"},
         {"start_on", "Start with the computer: ON (click to turn off)"},
         {"start_off", "Start with the computer: OFF (click to turn on)"},
         {"lang_btn", "Window language: %s (click to change)"},
         {"err_auto", "Could not change the autostart setting.\r\nYou can do it by hand: Win+R → shell:startup → put a shortcut to Klavorant.exe there."},
         {"already", "Klavorant 2 is already running."},
         {"err_hook", "Could not start watching the keyboard and mouse.\r\nThe program will close; start Klavorant.exe again."},
         {"tray_on", "Klavorant 2 — auto switching: ON"},
         {"tray_off", "Klavorant 2 — auto switching: OFF"},
         {"menu_auto", "Auto switching"},
         {"menu_spell", "Typo correction"},
         {"menu_start", "Start with the computer"},
         {"menu_window", "Open the window"},
         {"menu_quit", "Close the program"},
         {"second_ru", "Second language: Russian (click to change)"},
         {"second_uk", "Second language: Ukrainian (click to change)"},
         {"menu_second_ru", "Second language: Russian"},
         {"menu_second_uk", "Second language: Ukrainian"},
         {"second_both_ru", "Russian and Ukrainian, Russian first (click to change)"},
         {"second_both_uk", "Russian and Ukrainian, Ukrainian first (click to change)"},
         {"menu_both_ru", "Russian and Ukrainian, Russian first"},
         {"menu_both_uk", "Russian and Ukrainian, Ukrainian first"},
         // The rules per program: the program's file name fills %s.
         {"menu_rule_all", "Fix everything in %s"},
         {"menu_rule_nospell", "Layouts only in %s"},
         {"menu_rule_manual", "Only by double Shift in %s"},
         {"menu_rule_off", "Nothing at all in %s"},
         {"menu_rules_file", "Program rules…"},
         {"menu_rules_unread", "programmy.txt cannot be read: a rule chosen here lasts until the program is closed"},
         // The learned-words dialog.
         {"menu_learned", "Learned words…"},
         {"learned_title", "Klavorant 2 — learned words"},
         {"learned_note", "The program leaves these words alone. Forget a word to have it fixed again."},
         {"learned_add", "Add"},
         {"learned_forget", "Forget"},
         {"learned_close", "Close"},
         {"learned_err", "Could not change isklyucheniya.txt. The word is forgotten until the program is closed."},
         // Out of the way of full-screen programs: the menu item and the tooltip meanwhile.
         {"menu_fullscreen", "Pause in full-screen programs"},
         {"tray_fullscreen", "Klavorant 2 — paused: full-screen program"},
     }},
    {"lt",  // Lithuanian
     {
         {"help",
          "Klavorant 2 — klaviatūros išdėstymo taisyklė nuo Brennwick.\r\n"
          "\r\n"
          "• Rašykite kaip įprasta: jei žodis surinktas ne tuo klaviatūros išdėstymu, po tarpo jis pats pasitaiso, o išdėstymas persijungia.\r\n"
          "• Rašybos klaidos žodžiuose po tarpo taip pat ištaisomos.\r\n"
          "• Dukart Shift: ištaisyti žodį, kurį rašote; iškart po automatinio taisymo — jį atšaukti (žodis įsimenamas ir daugiau neliečiamas); jei tekstas pažymėtas — ištaisyti pažymėtą.\r\n"
          "• Ctrl+Alt+A — įjungti arba išjungti automatinį perjungimą (arba mygtukas žemiau).\r\n"
          "• Ctrl+Alt+Q — uždaryti programą (arba lango kryžiukas).\r\n"
          "• Mygtukas „Paleisti kartu su kompiuteriu“ — kad nereikėtų kaskart paleisti rankomis.\r\n"
          "\r\n"
          "Langą galima sumažinti: programa veikia, kol langas atidarytas (sumažintas)."},
         {"auto_on", "Automatinis perjungimas: ĮJUNGTA (spustelėkite, kad išjungtumėte)"},
         {"auto_off", "Automatinis perjungimas: IŠJUNGTA (spustelėkite, kad įjungtumėte)"},
         {"spell_on", "Klaidų taisymas: ĮJUNGTA (spustelėkite, kad išjungtumėte)"},
         {"spell_off", "Klaidų taisymas: IŠJUNGTA (spustelėkite, kad įjungtumėte)"},
         {"start_on", "Paleisti kartu su kompiuteriu: ĮJUNGTA (spustelėkite, kad išjungtumėte)"},
         {"start_off", "Paleisti kartu su kompiuteriu: IŠJUNGTA (spustelėkite, kad įjungtumėte)"},
         {"lang_btn", "Lango kalba: %s (spustelėkite, kad pakeistumėte)"},
         {"err_auto", "Nepavyko pakeisti automatinio paleidimo.\r\nGalima padaryti rankomis: Win+R → shell:startup → įdėkite ten Klavorant.exe nuorodą."},
         {"already", "Klavorant 2 jau paleistas."},
         {"err_hook", "Nepavyko pradėti stebėti klaviatūros ir pelės.\r\nPrograma užsidarys; paleiskite Klavorant.exe dar kartą."},
         {"tray_on", "Klavorant 2 — automatinis perjungimas: ĮJUNGTA"},
         {"tray_off", "Klavorant 2 — automatinis perjungimas: IŠJUNGTA"},
         {"menu_auto", "Automatinis perjungimas"},
         {"menu_spell", "Klaidų taisymas"},
         {"menu_start", "Paleisti kartu su kompiuteriu"},
         {"menu_window", "Atidaryti langą"},
         {"menu_quit", "Uždaryti programą"},
         {"second_ru", "Antroji kalba: rusų (spustelėkite, kad pakeistumėte)"},
         {"second_uk", "Antroji kalba: ukrainiečių (spustelėkite, kad pakeistumėte)"},
         {"menu_second_ru", "Antroji kalba: rusų"},
         {"menu_second_uk", "Antroji kalba: ukrainiečių"},
         {"second_both_ru", "Rusų ir ukrainiečių, pirmiausia rusų (spustelėkite, kad pakeistumėte)"},
         {"second_both_uk", "Rusų ir ukrainiečių, pirmiausia ukrainiečių (spustelėkite, kad pakeistumėte)"},
         {"menu_both_ru", "Rusų ir ukrainiečių, pirmiausia rusų"},
         {"menu_both_uk", "Rusų ir ukrainiečių, pirmiausia ukrainiečių"},
         // The rules per program: the program's file name fills %s.
         {"menu_rule_all", "Taisyti viską: %s"},
         {"menu_rule_nospell", "Tik klaviatūros išdėstymą: %s"},
         {"menu_rule_manual", "Tik dvigubu Shift: %s"},
         {"menu_rule_off", "Nieko nedaryti: %s"},
         {"menu_rules_file", "Programų taisyklės…"},
         {"menu_rules_unread", "Nepavyksta perskaityti programmy.txt: čia pasirinkta taisyklė galioja, kol programa bus uždaryta"},
         // The learned-words dialog.
         {"menu_learned", "Išmokti žodžiai…"},
         {"learned_title", "Klavorant 2 — išmokti žodžiai"},
         {"learned_note", "Šių žodžių programa neliečia. Pamirškite žodį, kad jis vėl būtų taisomas."},
         {"learned_add", "Pridėti"},
         {"learned_forget", "Pamiršti"},
         {"learned_close", "Uždaryti"},
         {"learned_err", "Nepavyko pakeisti isklyucheniya.txt. Žodis pamirštas, kol programa bus uždaryta."},
         {"menu_fullscreen", "Pristabdyti viso ekrano programose"},
         {"tray_fullscreen", "Klavorant 2 — pristabdyta: viso ekrano programa"},
     }},
    {"uk",  // Ukrainian
     {
         {"help",
          "Klavorant 2 — наша «Лунтира» від Brennwick.\r\n"
          "\r\n"
          "• Друкуй як завжди: якщо слово набране не в тій розкладці, після пробілу воно саме виправиться, а розкладка перемкнеться.\r\n"
          "• Помилки в словах після пробілу теж виправляються.\r\n"
          "• Подвійний Shift: виправити слово, яке друкуєш; одразу після авто-виправлення — скасувати його (слово запам'ятається і більше не чіпатиметься); якщо текст виділено — виправити виділене.\r\n"
          "• Ctrl+Alt+A — увімкнути або вимкнути автоперемикання (або кнопка нижче).\r\n"
          "• Ctrl+Alt+Q — закрити програму (або хрестик вікна).\r\n"
          "• Кнопка «Запуск разом з комп'ютером» — щоб не вмикати програму щоразу вручну.\r\n"
          "\r\n"
          "Вікно можна згорнути: програма працює, поки воно відкрите (згорнутим)."},
         {"auto_on", "Автоперемикання: УВІМК (натисни, щоб вимкнути)"},
         {"auto_off", "Автоперемикання: ВИМК (натисни, щоб увімкнути)"},
         {"spell_on", "Виправлення помилок: УВІМК (натисни, щоб вимкнути)"},
         {"spell_off", "Виправлення помилок: ВИМК (натисни, щоб увімкнути)"},
         {"start_on", "Запуск разом з комп'ютером: УВІМК (натисни, щоб вимкнути)"},
         {"start_off", "Запуск разом з комп'ютером: ВИМК (натисни, щоб увімкнути)"},
         {"lang_btn", "Мова вікна: %s (натисни, щоб змінити)"},
         {"err_auto", "Не вдалося змінити автозапуск.\r\nМожна зробити вручну: Win+R → shell:startup → покласти туди ярлик Klavorant.exe."},
         {"already", "Klavorant 2 вже запущено."},
         {"err_hook", "Не вдалося почати стежити за клавіатурою і мишею.\r\nПрограма закриється; запусти Klavorant.exe ще раз."},
         {"tray_on", "Klavorant 2 — автоперемикання: УВІМК"},
         {"tray_off", "Klavorant 2 — автоперемикання: ВИМК"},
         {"menu_auto", "Автоперемикання"},
         {"menu_spell", "Виправлення помилок"},
         {"menu_start", "Запуск разом з комп'ютером"},
         {"menu_window", "Відкрити вікно"},
         {"menu_quit", "Закрити програму"},
         {"second_ru", "Друга мова: російська (натисни, щоб змінити)"},
         {"second_uk", "Друга мова: українська (натисни, щоб змінити)"},
         {"menu_second_ru", "Друга мова: російська"},
         {"menu_second_uk", "Друга мова: українська"},
         {"second_both_ru", "Російська й українська, спершу російська (натисни, щоб змінити)"},
         {"second_both_uk", "Російська й українська, спершу українська (натисни, щоб змінити)"},
         {"menu_both_ru", "Російська й українська, спершу російська"},
         {"menu_both_uk", "Російська й українська, спершу українська"},
         // The rules per program: the program's file name fills %s.
         {"menu_rule_all", "Виправляти все в %s"},
         {"menu_rule_nospell", "Лише розкладку в %s"},
         {"menu_rule_manual", "Лише за подвійним Shift у %s"},
         {"menu_rule_off", "Нічого не робити в %s"},
         {"menu_rules_file", "Правила програм…"},
         {"menu_rules_unread", "programmy.txt не читається: правило діє, доки програма не закриється"},
         // The learned-words dialog.
         {"menu_learned", "Вивчені слова…"},
         {"learned_title", "Klavorant 2 — вивчені слова"},
         {"learned_note", "Цих слів програма не чіпає. Забудь слово, щоб воно знову виправлялося."},
         {"learned_add", "Додати"},
         {"learned_forget", "Забути"},
         {"learned_close", "Закрити"},
         {"learned_err", "Не вдалося змінити isklyucheniya.txt. Слово забуте, доки програма не закриється."},
         {"menu_fullscreen", "Пауза в повноекранних програмах"},
         {"tray_fullscreen", "Klavorant 2 — пауза: повноекранна програма"},
     }},
    {"pl",  // Polish
     {
         {"help",
          "Klavorant 2 — poprawiacz układu klawiatury od Brennwick.\r\n"
          "\r\n"
          "• Pisz jak zwykle: jeśli słowo zostało napisane w złym układzie klawiatury, po spacji poprawi się samo, a układ się przełączy.\r\n"
          "• Literówki w słowach również są poprawiane po spacji.\r\n"
          "• Podwójny Shift: popraw słowo, które piszesz; zaraz po automatycznej poprawce — cofnij ją (słowo zostanie zapamiętane i nie będzie już ruszane); jeśli tekst jest zaznaczony — popraw zaznaczenie.\r\n"
          "• Ctrl+Alt+A — włącz lub wyłącz automatyczne przełączanie (albo przycisk poniżej).\r\n"
          "• Ctrl+Alt+Q — zamknij program (albo krzyżyk okna).\r\n"
          "• Przycisk „Uruchamiaj razem z komputerem” — żeby nie włączać programu za każdym razem ręcznie.\r\n"
          "\r\n"
          "Okno można zminimalizować: program działa, dopóki okno jest otwarte (zminimalizowane)."},
         {"auto_on", "Automatyczne przełączanie: WŁ. (kliknij, aby wyłączyć)"},
         {"auto_off", "Automatyczne przełączanie: WYŁ. (kliknij, aby włączyć)"},
         {"spell_on", "Poprawianie błędów: WŁ. (kliknij, aby wyłączyć)"},
         {"spell_off", "Poprawianie błędów: WYŁ. (kliknij, aby włączyć)"},
         {"start_on", "Uruchamiaj razem z komputerem: WŁ. (kliknij, aby wyłączyć)"},
         {"start_off", "Uruchamiaj razem z komputerem: WYŁ. (kliknij, aby włączyć)"},
         {"lang_btn", "Język okna: %s (kliknij, aby zmienić)"},
         {"err_auto", "Nie udało się zmienić autostartu.\r\nMożna to zrobić ręcznie: Win+R → shell:startup → umieść tam skrót do Klavorant.exe."},
         {"already", "Klavorant 2 jest już uruchomiony."},
         {"err_hook", "Nie udało się zacząć śledzić klawiatury i myszy.\r\nProgram się zamknie; uruchom Klavorant.exe jeszcze raz."},
         {"tray_on", "Klavorant 2 — automatyczne przełączanie: WŁ."},
         {"tray_off", "Klavorant 2 — automatyczne przełączanie: WYŁ."},
         {"menu_auto", "Automatyczne przełączanie"},
         {"menu_spell", "Poprawianie błędów"},
         {"menu_start", "Uruchamiaj razem z komputerem"},
         {"menu_window", "Otwórz okno"},
         {"menu_quit", "Zamknij program"},
         {"second_ru", "Drugi język: rosyjski (kliknij, aby zmienić)"},
         {"second_uk", "Drugi język: ukraiński (kliknij, aby zmienić)"},
         {"menu_second_ru", "Drugi język: rosyjski"},
         {"menu_second_uk", "Drugi język: ukraiński"},
         {"second_both_ru", "Rosyjski i ukraiński, najpierw rosyjski (kliknij, aby zmienić)"},
         {"second_both_uk", "Rosyjski i ukraiński, najpierw ukraiński (kliknij, aby zmienić)"},
         {"menu_both_ru", "Rosyjski i ukraiński, najpierw rosyjski"},
         {"menu_both_uk", "Rosyjski i ukraiński, najpierw ukraiński"},
         // The rules per program: the program's file name fills %s.
         {"menu_rule_all", "Poprawiaj wszystko w %s"},
         {"menu_rule_nospell", "Tylko układ klawiatury w %s"},
         {"menu_rule_manual", "Tylko podwójnym Shift w %s"},
         {"menu_rule_off", "Nic nie rób w %s"},
         {"menu_rules_file", "Reguły programów…"},
         {"menu_rules_unread", "Nie można odczytać pliku programmy.txt: wybrana tu reguła obowiązuje do zamknięcia programu"},
         // The learned-words dialog.
         {"menu_learned", "Zapamiętane słowa…"},
         {"learned_title", "Klavorant 2 — zapamiętane słowa"},
         {"learned_note", "Program nie zmienia tych słów. Zapomnij słowo, aby znów było poprawiane."},
         {"learned_add", "Dodaj"},
         {"learned_forget", "Zapomnij"},
         {"learned_close", "Zamknij"},
         {"learned_err", "Nie udało się zmienić pliku isklyucheniya.txt. Słowo jest zapomniane do zamknięcia programu."},
         {"menu_fullscreen", "Wstrzymuj w programach pełnoekranowych"},
         {"tray_fullscreen", "Klavorant 2 — wstrzymano: program pełnoekranowy"},
     }},
    {"de",  // German
     {
         {"help",
          "Klavorant 2 — die Tastaturlayout-Korrektur von Brennwick.\r\n"
          "\r\n"
          "• Schreiben Sie wie gewohnt: Wurde ein Wort im falschen Tastaturlayout getippt, wird es nach dem Leerzeichen selbst korrigiert und das Layout umgeschaltet.\r\n"
          "• Tippfehler in Wörtern werden nach dem Leerzeichen ebenfalls korrigiert.\r\n"
          "• Doppeltes Shift: das Wort korrigieren, das Sie gerade tippen; direkt nach einer automatischen Korrektur — diese rückgängig machen (das Wort wird gemerkt und bleibt künftig unberührt); ist Text markiert — die Markierung korrigieren.\r\n"
          "• Ctrl+Alt+A — automatisches Umschalten ein- oder ausschalten (oder die Schaltfläche unten).\r\n"
          "• Ctrl+Alt+Q — das Programm schließen (oder das Fensterkreuz).\r\n"
          "• Die Schaltfläche „Mit dem Computer starten“ — damit Sie das Programm nicht jedes Mal von Hand starten müssen.\r\n"
          "\r\n"
          "Das Fenster kann minimiert werden: Das Programm arbeitet, solange das Fenster geöffnet (minimiert) ist."},
         {"auto_on", "Automatisches Umschalten: EIN (klicken zum Ausschalten)"},
         {"auto_off", "Automatisches Umschalten: AUS (klicken zum Einschalten)"},
         {"spell_on", "Fehlerkorrektur: EIN (klicken zum Ausschalten)"},
         {"spell_off", "Fehlerkorrektur: AUS (klicken zum Einschalten)"},
         {"start_on", "Mit dem Computer starten: EIN (klicken zum Ausschalten)"},
         {"start_off", "Mit dem Computer starten: AUS (klicken zum Einschalten)"},
         {"lang_btn", "Fenstersprache: %s (klicken zum Wechseln)"},
         {"err_auto", "Der Autostart konnte nicht geändert werden.\r\nVon Hand geht es so: Win+R → shell:startup → dort eine Verknüpfung zu Klavorant.exe ablegen."},
         {"already", "Klavorant 2 läuft bereits."},
         {"err_hook", "Tastatur und Maus konnten nicht überwacht werden.\r\nDas Programm wird beendet; Klavorant.exe bitte erneut starten."},
         {"tray_on", "Klavorant 2 — automatisches Umschalten: EIN"},
         {"tray_off", "Klavorant 2 — automatisches Umschalten: AUS"},
         {"menu_auto", "Automatisches Umschalten"},
         {"menu_spell", "Fehlerkorrektur"},
         {"menu_start", "Mit dem Computer starten"},
         {"menu_window", "Fenster öffnen"},
         {"menu_quit", "Programm schließen"},
         {"second_ru", "Zweite Sprache: Russisch (klicken zum Wechseln)"},
         {"second_uk", "Zweite Sprache: Ukrainisch (klicken zum Wechseln)"},
         {"menu_second_ru", "Zweite Sprache: Russisch"},
         {"menu_second_uk", "Zweite Sprache: Ukrainisch"},
         {"second_both_ru", "Russisch und Ukrainisch, zuerst Russisch (klicken zum Wechseln)"},
         {"second_both_uk", "Russisch und Ukrainisch, zuerst Ukrainisch (klicken zum Wechseln)"},
         {"menu_both_ru", "Russisch und Ukrainisch, zuerst Russisch"},
         {"menu_both_uk", "Russisch und Ukrainisch, zuerst Ukrainisch"},
         // The rules per program: the program's file name fills %s.
         {"menu_rule_all", "Alles korrigieren in %s"},
         {"menu_rule_nospell", "Nur das Tastaturlayout in %s"},
         {"menu_rule_manual", "Nur per doppeltem Shift in %s"},
         {"menu_rule_off", "Gar nichts in %s"},
         {"menu_rules_file", "Programmregeln…"},
         {"menu_rules_unread", "programmy.txt kann nicht gelesen werden: eine hier gewählte Regel gilt, bis das Programm geschlossen wird"},
         // The learned-words dialog.
         {"menu_learned", "Gelernte Wörter…"},
         {"learned_title", "Klavorant 2 — gelernte Wörter"},
         {"learned_note", "Diese Wörter lässt das Programm in Ruhe. Vergessen Sie ein Wort, damit es wieder korrigiert wird."},
         {"learned_add", "Hinzufügen"},
         {"learned_forget", "Vergessen"},
         {"learned_close", "Schließen"},
         {"learned_err", "isklyucheniya.txt konnte nicht geändert werden. Das Wort bleibt vergessen, bis das Programm geschlossen wird."},
         {"menu_fullscreen", "In Vollbildprogrammen pausieren"},
         {"tray_fullscreen", "Klavorant 2 — pausiert: Vollbildprogramm"},
     }},
};

// Each language is named in itself, whatever the window's language is, so a user who landed in an
// unfamiliar one can still recognise the name on the button. The keys are the same six codes as in
// uiTexts and uiLangOrder, and nothing ties the three together: a language added to uiTexts alone
// would have its texts but never come up in the button's cycle, and one left out here would appear
// on the button as its bare code. Detection at uiLangForLanguageId needs its own case too, or the
// new language is never the detected one.
const std::unordered_map<std::string, std::string> langNames = {
    {"ru", "Русский"},
    {"en", "English"},
    {"lt", "Lietuvių"},
    {"uk", "Українська"},
    {"pl", "Polski"},
    {"de", "Deutsch"},
};
// clang-format on

const std::array<std::string_view, 6> uiLangOrder = {"ru", "en", "lt", "uk", "pl", "de"};

namespace {

// Searches in two steps, first the language's table and then the key in it, and gives an empty
// string when either is missing. The result alone cannot tell a missing text from one that is
// present but empty, which is why T asks hasText before it comes here. It makes no fallback of its
// own; that choice belongs to T, which calls it a second way, with "en".
std::string lookup(std::string_view lang, std::string_view key) {
    // The views are copied into strings because the map is keyed by std::string with the default
    // hash, and such a map cannot be searched by a string_view. find is used rather than
    // operator[], which would insert a missing language and so does not even compile on a const
    // map.
    auto table = uiTexts.find(std::string(lang));
    if (table == uiTexts.end()) return {};
    auto text = table->second.find(std::string(key));
    if (text == table->second.end()) return {};
    // Hands out a copy, so a caller may change or keep the text without touching the table that
    // the whole program reads from.
    return text->second;
}

// Tells whether the language has an entry for the key at all. Unlike a test for an empty result of
// lookup, it counts an entry with an empty text as present, so a translation deliberately left
// blank would be shown blank and not replaced by the English one.
bool hasText(std::string_view lang, std::string_view key) {
    auto table = uiTexts.find(std::string(lang));
    // The order of the two tests matters: for an unknown language table is the end iterator, and
    // the && stops before table->second would be read through it.
    return table != uiTexts.end() && table->second.contains(std::string(key));
}

}  // namespace

// The text in the asked language, or the English one. The fallback works for each key by itself,
// not for the whole language: if the German table lacked one text, that one would be English and
// the rest would stay German. T("de", "menu_quit") gives "Programm schließen", while T("fr",
// "menu_quit") finds no French table and gives "Close the program". So a new text must be in the
// English table at least; the other languages can follow later.
std::string T(std::string_view uiLang, std::string_view key) {
    if (hasText(uiLang, key)) return lookup(uiLang, key);
    // Last resort: a key that the English table lacks too, a misspelt one for example, comes back
    // as an empty string. There is no exception and no message, so such a mistake shows only as a
    // blank button, tooltip or menu item.
    return lookup("en", key);
}

// Maps a Windows language id to one of the six interface languages. The low 10 bits of an id hold
// the primary language and the bits above them the regional variant, so the mask 0x3FF drops the
// region: 0x0407 (Germany) and 0x0807 (Switzerland) both leave 7 and give "de". Russian, 0x0419,
// is 1049 in decimal; less the 1024 of its region bits it leaves 25. Without the mask none of
// these ids would match a case, and the window would come up in English.
std::string uiLangForLanguageId(std::uint16_t languageId) {
    // Only the primary language counts: German of Switzerland is German.
    switch (languageId & 0x3FF) {
        // The case values are primary language numbers written in decimal, though lists of
        // language ids usually give them in hexadecimal: 7 is 0x07, 21 is 0x15, 25 is 0x19, 34 is
        // 0x22 and 39 is 0x27. Convert before adding a language, and return a code that uiTexts
        // has a table for.
        case 7:
            return "de";
        case 21:
            return "pl";
        case 25:
            return "ru";
        case 34:
            return "uk";
        case 39:
            return "lt";
        default:
            // English has no case of its own: 0x0409 leaves 9 and ends here, together with each
            // language the program has no texts for. The answer is therefore never empty, and it
            // is a code with a table whatever id comes in.
            return "en";
    }
}

// Asks the system each time and keeps nothing, so it neither reads nor changes the language in the
// settings; whether the user's own choice goes before the detected one is for the caller to
// decide. The result is one of the codes in uiLangOrder, so nextUILang can go on from it without
// its branch for unknown codes.
std::string detectUILang() {
    return uiLangForLanguageId(os::userDefaultUILanguage());
}

// Moves uiLang to the next code in uiLangOrder, in place, and from the last one back to the first:
// six calls from any known code bring it back to where it started. Only the string changes here.
// Showing the new texts and storing the choice are the caller's work, and texts already fetched
// through T are copies that stay in the old language until they are fetched again.
void nextUILang(std::string& uiLang) {
    // The match is exact, letter case included: "DE" or "de-CH" is not found and counts as
    // unknown. The view is made so that both sides of the comparison have the array's element
    // type, without building a string for each step.
    auto found = std::find(uiLangOrder.begin(), uiLangOrder.end(), std::string_view(uiLang));
    // An unknown code, such as one from a settings file edited by hand, starts the cycle at its
    // first language, "ru". Without this branch the position would be 6, the size of the array,
    // and the sum below would give (6 + 1) % 6 = 1: the first press would land on "en" and pass
    // over "ru".
    if (found == uiLangOrder.end()) {
        uiLang = std::string(uiLangOrder.front());
        return;
    }
    // From "en" at position 1 this gives 2, "lt"; from "de" at position 5 it gives 6 % 6 = 0, "ru"
    // again. The difference of two iterators is signed and size() is not, so the cast keeps the
    // sum and the remainder in one unsigned type; the branch above has ruled out the end iterator,
    // and the difference cannot be negative. The size is taken from the array, so a longer
    // uiLangOrder needs no change here.
    std::size_t next = (static_cast<std::size_t>(found - uiLangOrder.begin()) + 1) % uiLangOrder.size();
    uiLang = std::string(uiLangOrder[next]);
}

// Puts together the language button's caption from two tables: the sentence from uiTexts through
// T, and the name from langNames. langLabel("en") gives "Window language: English (click to
// change)" and langLabel("de") gives "Fenstersprache: Deutsch (klicken zum Wechseln)". The two
// tables are asked separately, so a code missing from one can still be served by the other.
std::string langLabel(std::string_view uiLang) {
    std::string format = T(uiLang, "lang_btn");
    std::string name;
    // Searched with find rather than at, which would throw for a code that is not in the map; here
    // a missing name is an ordinary case, dealt with two lines further on.
    auto entry = langNames.find(std::string(uiLang));
    if (entry != langNames.end()) name = entry->second;
    // Covers both a code with no entry and an entry with an empty name: the button then shows the
    // code itself. For "fr" the sentence falls back to English in T and the name to the code,
    // which makes "Window language: fr (click to change)", so the user still sees which setting is
    // in force.
    if (name.empty()) name = uiLang;
    return fillLangLabel(format, name);
}

// Puts a name into a text that holds %s. Despite its name it serves more than the language button:
// the tray menu's rule items pass it the file name of the program in front. It is plain joining
// and not printf, because the name comes from outside the program: a file called 100%s.exe goes in
// as it is, since the name is never searched for a placeholder, and a percent sign in a text
// cannot ask for an argument that is not there.
std::string fillLangLabel(std::string_view format, std::string_view name) {
    // Only the first "%s" is a placeholder; no other "%" sequence means anything.
    std::size_t at = format.find("%s");
    // A text that lost its placeholder, in translation for instance, still shows the name, after a
    // space at the end: "Window language" and "English" would give "Window language English". The
    // test must come before the line below, where npos as a position would make the arithmetic
    // wrap round and cut the text in the wrong place.
    if (at == std::string_view::npos) return std::string(format) + " " + std::string(name);
    // The 2 is the length of "%s". When the placeholder ends the text, as in "Layouts only in %s",
    // at is 16 and at + 2 is 18, the size of the text; substr accepts a start equal to the size
    // and gives an empty tail, where one past it would throw. Positions count bytes, not letters,
    // which does no harm to Cyrillic or accented texts in UTF-8: the byte of a percent sign never
    // occurs inside a longer character, so neither cut can split one.
    return std::string(format.substr(0, at)) + std::string(name) + std::string(format.substr(at + 2));
}

}  // namespace klv
