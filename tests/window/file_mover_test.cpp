// The file mover dialog: its settings, the enabling sequence, the plan shown before anything
// moves, and runs over temporary folders with their summary.
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "fixtures.h"
#include "library/mover.h"
#include "platform/files.h"
#include "scripted_prompts.h"
#include "window/file_mover.h"
#include "window_harness.h"

namespace sorrelwright {

using test::Child;
using test::ClickButton;
using test::ClickCheckBox;
using test::LineOf;
using test::ReadFileBytes;
using test::Trailer;
using test::TScriptedPrompts;
using test::TTempFolder;
using test::TTrailerFields;
using test::TypeOver;
using test::WriteFileBytes;

namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// The ID3v1 number of the genre Pop; the genre layout turns it into a folder named "pop".
constexpr std::uint8_t kPop = 13;

// A song with an ID3v1 trailer, written at the path; its bytes.
std::string WriteSong(const std::string& path, const std::string& artist,
                      const std::string& album = "", std::uint8_t genre = 255) {
  TTrailerFields fields;
  fields.Artist = artist;
  fields.Album = album;
  fields.Title = "title";
  // The default of 255 is the usual ID3v1 value for no genre.
  fields.Genre = genre;
  // The filler letter depends on the path's length, from 'a' to 't': a path of 43 characters gives
  // 43 % 20 = 3 and so 'd'. Paths of equal length get the same filler, so contents alone do not
  // tell such songs apart.
  const std::string bytes =
      test::Audio(300, static_cast<char>('a' + path.size() % 20)) + Trailer(fields);
  WriteFileBytes(path, bytes);
  return bytes;
}

// A song written at the path, and its list line as the search makes it.
std::string Song(const std::string& path, const std::string& artist, const std::string& album = "",
                 std::uint8_t genre = 255) {
  // The file has to be there first, because LineOf is given only the path and takes the tags from
  // the file.
  WriteSong(path, artist, album, genre);
  return LineOf(path);
}

// Takes the path out of each line and keeps the order, so comparisons also check the order of the
// list.
std::vector<std::string> FileNamesOf(const std::vector<std::string>& lines) {
  std::vector<std::string> names;
  for (const std::string& line : lines) names.push_back(DecodeListLine(line).FileName);
  return names;
}

// The texts of a table's column, top to bottom.
QStringList Column(QTableWidget* table, int column) {
  QStringList texts;
  // item() returns null for a cell never filled, so this relies on the dialog setting an item in
  // each cell of the column.
  for (int row = 0; row < table->rowCount(); ++row) texts << table->item(row, column)->text();
  return texts;
}

// With T left out, the control comes back as a plain QWidget, which is enough for clicks and for
// checks of isEnabled or isVisible.
template <class T = QWidget>
T* Control(TfrmFileMover& dialog, const char* name) {
  return Child<T>(&dialog, name);
}

// Picks the root through the folder chooser, as a person does.
void ChooseRoot(TfrmFileMover& dialog, TScriptedPrompts& prompts, const std::string& root) {
  // The answer is queued before the click, because the chooser takes it from the queue while the
  // click is being handled.
  prompts.Folders.push_back(Q(root));
  ClickButton(&dialog, "btnSelectFolder");
}

// Types the minimum into its box.
void TypeMinimum(TfrmFileMover& dialog, int minimum) {
  TypeOver(Control(dialog, "edMinFilesInFolder"), QString::number(minimum));
}

// Ticks the confirmation and clicks "Move Files", which shows the plan, as a person does.
void ConfirmAndPlan(TfrmFileMover& dialog) {
  // The click toggles the box, so this helper expects it to be unticked. To plan a second time in
  // one dialog, click btnMoveFiles directly, as the mark stays set.
  ClickCheckBox(Control<QCheckBox>(dialog, "cbConfirm"));
  // A failing QVERIFY in a helper leaves only the helper. The test is marked failed, but its later
  // lines still run.
  QVERIFY(Control(dialog, "btnMoveFiles")->isEnabled());
  ClickButton(&dialog, "btnMoveFiles");
  QVERIFY(Control(dialog, "tabPlan")->isVisible());
}

// The plan, then the click that starts the moves.
void ConfirmAndMove(TfrmFileMover& dialog) {
  ConfirmAndPlan(dialog);
  ClickButton(&dialog, "btnStartMove");
  // The click returns when the run is over, so the summary can be checked straight away.
  QVERIFY(Control(dialog, "edSummary")->isVisible());
}

}  // namespace

// The tests drive the dialog through its named controls: choose a root, tick the confirmation,
// click for the plan, then start the moves. The order matters, since each step enables the next.
// Songs are written into temporary folders and the results are read back from the disk, from the
// summary and from NotMoved().
class FileMoverTest : public QObject {
  Q_OBJECT

 private slots:
  void StartsAsDesigned() {
    TScriptedPrompts prompts;
    TfrmFileMover dialog(prompts);
    QCOMPARE(dialog.windowTitle(), QString("File Mover"));
    QCOMPARE(dialog.minimumSize(), QSize(509, 270));
    QCOMPARE(dialog.MoveTypeIndex(), 1);
    QCOMPARE(Control<QRadioButton>(dialog, "rgMoveTypeItem0")->text(),
             QString("Genre \\ Artist \\ Album"));
    QCOMPARE(Control<QRadioButton>(dialog, "rgMoveTypeItem1")->text(), QString("Artist \\ Album"));
    QCOMPARE(Control<QSpinBox>(dialog, "edMinFilesInFolder")->value(), 3);
    QCOMPARE(Control<QLabel>(dialog, "Label2")->text(),
             QString("Minimum of 3 songs by artist gets own folder"));
    QVERIFY(!Control<QLineEdit>(dialog, "edRootPath")->isReadOnly());
    QVERIFY(dialog.RootPath().isEmpty());
    QVERIFY(!Control<QCheckBox>(dialog, "cbConfirm")->isEnabled());
    QVERIFY(!Control<QCheckBox>(dialog, "cbConfirm")->isChecked());
    QCOMPARE(Control<QCheckBox>(dialog, "cbConfirm")->text(),
             QString("I understand this no problem man"));
    QVERIFY(!Control(dialog, "btnMoveFiles")->isEnabled());
    // isHidden() is asked because the dialog has not been shown: isVisible() would be false for
    // each child, whether or not it had been hidden itself.
    QVERIFY(Control<QProgressBar>(dialog, "pbMain")->isHidden());
    QVERIFY(Control<QLabel>(dialog, "lbCurrentArtist")->text().isEmpty());
    for (const char* name :
         {"rgMoveType", "gbSettings", "edMinFilesInFolder", "Label2", "edRootPath",
          "btnSelectFolder", "Label1", "cbConfirm", "btnMoveFiles", "lbCurrentArtist", "pbMain"}) {
      // The name is passed as the message, so a failure tells which control is missing.
      QVERIFY2(dialog.findChild<QWidget*>(name) != nullptr, name);
    }
  }

  void MinimumHasNoPracticalLimits() {
    TScriptedPrompts prompts;
    TfrmFileMover dialog(prompts);
    dialog.show();
    // Zero, a negative number and a million must all survive typing. The label shows the value as
    // plain digits, so a million reads 1000000 without separators.
    for (int value : {5, 0, -7, 1'000'000}) {
      TypeMinimum(dialog, value);
      QCOMPARE(Control<QSpinBox>(dialog, "edMinFilesInFolder")->value(), value);
      QCOMPARE(Control<QLabel>(dialog, "Label2")->text(),
               QString("Minimum of %1 songs by artist gets own folder").arg(value));
    }
  }

  void GrowingKeepsControlsAtTheEdges() {
    TScriptedPrompts prompts;
    TfrmFileMover dialog(prompts);
    dialog.show();
    dialog.resize(700, 400);
    QCOMPARE(dialog.size(), QSize(700, 400));
    // QRect::bottom() is the last row inside, so a bar resting on the lower edge of a 400-pixel
    // dialog ends at 399.
    QCOMPARE(Control<QProgressBar>(dialog, "pbMain")->geometry().bottom(), 399);
    QCOMPARE(Control<QProgressBar>(dialog, "pbMain")->width(), 700);
    // The button keeps 8 pixels to the right edge; the further 1 is there because right() is the
    // last column inside, giving 691.
    QCOMPARE(Control(dialog, "btnSelectFolder")->geometry().right(), 700 - 8 - 1);
  }

  void EnablingSequence() {
    TTempFolder root;
    TScriptedPrompts prompts;
    TfrmFileMover dialog(prompts);
    dialog.show();
    auto* confirm = Control<QCheckBox>(dialog, "cbConfirm");
    // SetRootPath takes a folder that does not exist, but the confirmation stays disabled.
    dialog.SetRootPath(Q(root / "missing"));
    QVERIFY(!confirm->isEnabled());
    ChooseRoot(dialog, prompts, root.Path());
    QVERIFY(confirm->isEnabled());
    QVERIFY(!Control(dialog, "btnMoveFiles")->isEnabled());
    ClickCheckBox(confirm);
    QVERIFY(Control(dialog, "btnMoveFiles")->isEnabled());
    ClickCheckBox(confirm);
    QVERIFY(!Control(dialog, "btnMoveFiles")->isEnabled());
    // The third click leaves the box ticked, so that clearing the root can show the box being
    // disabled with its mark kept.
    ClickCheckBox(confirm);
    dialog.SetRootPath("");
    QVERIFY(!confirm->isEnabled());
    QVERIFY(confirm->isChecked());  // the mark itself is not touched
  }

  void FolderChooserFillsTheRoot() {
    TTempFolder first;
    TTempFolder second;
    TScriptedPrompts prompts;
    TfrmFileMover dialog(prompts);
    // One answer for each of the four clicks below, used in order: a folder, a cancel (the null
    // string), a path that does not exist and a second folder. Only the first and last change the
    // root.
    prompts.Folders = {Q(first.Path()), QString(), Q(second / "missing"), Q(second.Path())};
    dialog.show();
    ClickButton(&dialog, "btnSelectFolder");
    QCOMPARE(dialog.RootPath(), Q(first.Path()));
    ClickButton(&dialog, "btnSelectFolder");  // cancelled
    QCOMPARE(dialog.RootPath(), Q(first.Path()));
    ClickButton(&dialog, "btnSelectFolder");  // a folder that is not there
    QCOMPARE(dialog.RootPath(), Q(first.Path()));
    ClickButton(&dialog, "btnSelectFolder");
    QCOMPARE(dialog.RootPath(), Q(second.Path()));

    QCOMPARE(prompts.Asked.size(), std::size_t{4});
    QCOMPARE(prompts.Asked[0].Text, QString("Root Location to move files to"));
    QCOMPARE(prompts.Asked[0].Root, QString("/"));
    // With no root set, the chooser starts in the home folder; after that it starts in the root
    // already chosen.
    QCOMPARE(prompts.Asked[0].Start, QDir::homePath());
    QCOMPARE(prompts.Asked[1].Start, Q(first.Path()));
    QVERIFY(Control<QCheckBox>(dialog, "cbConfirm")->isEnabled());
  }

  void TypedOrPastedRootIsCheckedWithTheReason() {
    TTempFolder root;
    WriteFileBytes(root / "file", "x");
    TScriptedPrompts prompts;
    TfrmFileMover dialog(prompts);
    dialog.show();
    auto* edit = Control<QLineEdit>(dialog, "edRootPath");
    auto* problem = Control<QLabel>(dialog, "lbRootProblem");
    auto* confirm = Control<QCheckBox>(dialog, "cbConfirm");
    // Pairs of typed text and expected message. A null reason marks the one acceptable path, and
    // the confirmation must be enabled exactly when there is no reason.
    const std::vector<std::pair<std::string, QString>> cases = {
        {root / "missing", "No such folder: " + Q(root / "missing")},
        {root / "file", "Not a folder: " + Q(root / "file")},
        {"music/sorted", "Type the whole path of a folder, beginning with \"/\"."},
        {root.Path(), QString()},
    };
    for (const auto& [typed, reason] : cases) {
      TypeOver(edit, Q(typed));
      QCOMPARE(problem->text(), reason);
      QCOMPARE(confirm->isEnabled(), reason.isEmpty());
    }
    // The box is emptied so that the paste makes up the whole text, then the path arrives by the
    // keyboard shortcut and not by typing.
    TypeOver(edit, "");
    QGuiApplication::clipboard()->setText(Q(root.Path()));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(dialog.RootPath(), Q(root.Path()));
    QVERIFY(confirm->isEnabled());
  }

  void PlanIsShownThenOneSummary() {
    TTempFolder source;
    TTempFolder root;
    // Spellings of one artist that a case-sensitive sort parts share its first spelling's folder.
    const std::string a1 = WriteSong(source / "a1.mp3", "Ash", "Cinders");
    // Written now so that a list line can be made from it, then removed before the dialog gets the
    // lines.
    WriteSong(source / "gone.mp3", "Birch");
    std::vector<std::string> lines = {
        LineOf(source / "a1.mp3"),      Song(source / "b1.mp3", "Birch"),
        Song(source / "a2.mp3", "ash"), Song(source / "a3.mp3", "ASH"),
        LineOf(source / "gone.mp3"),    Song(source / "c1.mp3", "Cedar")};
    std::filesystem::remove(source / "gone.mp3");
    std::filesystem::create_symlink(source / "a2.mp3", source / "link.mp3");
    lines.push_back(LineOf(source / "link.mp3"));
    // A folder of this name blocks the target of c1.mp3. The plan still lists the move; the clash
    // is reported only by the run.
    std::filesystem::create_directories(root / "Other/c1.mp3");  // stands where c1.mp3 would go
    TScriptedPrompts prompts;
    TfrmFileMover dialog(prompts);
    dialog.SetLines(lines);
    dialog.show();
    ChooseRoot(dialog, prompts, root.Path());
    ConfirmAndPlan(dialog);

    // Nothing moved yet; the plan says what will.
    QVERIFY(platform::FileExists(source / "a1.mp3"));
    auto* moves = Control<QTableWidget>(dialog, "tvMoves");
    QCOMPARE(Column(moves, 0),
             (QStringList{Q(source / "a1.mp3"), Q(source / "a2.mp3"), Q(source / "a3.mp3"),
                          Q(source / "b1.mp3"), Q(source / "c1.mp3")}));
    // The minimum is still 3. The three spellings of Ash count together and reach it, while Birch
    // and Cedar fall short and share Other. Only a1.mp3 has an album, so a2.mp3 and a3.mp3 go
    // directly into Ash.
    QCOMPARE(Column(moves, 1), (QStringList{"Ash/Cinders/a1.mp3", "Ash/a2.mp3", "Ash/a3.mp3",
                                            "Other/b1.mp3", "Other/c1.mp3"}));
    auto* folders = Control<QTableWidget>(dialog, "tvFolders");
    QCOMPARE(Column(folders, 0), (QStringList{"Ash/", "Ash/Cinders/", "Other/"}));
    // Each folder counts only the files placed directly in it: Ash/ has 2 and does not include the
    // one in Ash/Cinders/, which makes 2 + 1 + 2 = 5 files.
    QCOMPARE(Column(folders, 1), (QStringList{"2", "1", "2"}));
    QCOMPARE(Column(folders, 2), (QStringList{"", "", "shared by artists of few songs"}));
    auto* notMoved = Control<QTableWidget>(dialog, "tvNotMoved");
    // The removed file is absent here as well as from the moves; only the link is named.
    QCOMPARE(Column(notMoved, 0), QStringList{Q(source / "link.mp3")});
    QCOMPARE(Column(notMoved, 1), QStringList{"a link"});
    QCOMPARE(Control<QLabel>(dialog, "lbPlanSummary")->text(),
             QString("5 files will move into 3 folders; 2 to \"Other\"; 1 file will not be "
                     "moved; 0 entries stay behind in the source folders."));
    // The settings are locked while the plan is shown, so the plan on screen cannot differ from
    // what they say.
    for (const char* control : {"gbSettings", "rgMoveType", "edRootPath", "btnMoveFiles"})
      QVERIFY2(!Control(dialog, control)->isEnabled(), control);

    ClickButton(&dialog, "btnStartMove");
    QCOMPARE(ReadFileBytes(root / "Ash/Cinders/a1.mp3"), a1);
    QVERIFY(platform::FileExists(root / "Ash/a2.mp3"));
    QVERIFY(platform::FileExists(root / "Ash/a3.mp3"));
    QVERIFY(platform::FileExists(root / "Other/b1.mp3"));
    QVERIFY(platform::FileExists(source / "c1.mp3"));
    // The blocked file raises no error prompt during the run; it appears in the summary under its
    // reason.
    QCOMPARE(prompts.Texts(TScriptedPrompts::TKind::Error), QStringList());
    const QString summary = Control<QPlainTextEdit>(dialog, "edSummary")->toPlainText();
    // All 7 lines handed in are counted: 4 moved, 2 stay listed (the link and c1.mp3), and the
    // removed file is neither moved nor kept.
    QVERIFY2(
        summary.startsWith("Moved 4 of 7 files.\n\n2 files stay where they were and stay listed:"),
        qPrintable(summary));
    QVERIFY2(summary.contains("a link (1):\n    " + Q(source / "link.mp3")), qPrintable(summary));
    QVERIFY2(summary.contains("File exists (1):\n    " + Q(source / "c1.mp3")),
             qPrintable(summary));
    // NotMoved() holds what remains for the caller's list, so the file that no longer exists is
    // not in it.
    QCOMPARE(FileNamesOf(dialog.NotMoved()),
             (std::vector<std::string>{source / "c1.mp3", source / "link.mp3"}));
    QCOMPARE(Control<QProgressBar>(dialog, "pbMain")->value(),
             Control<QProgressBar>(dialog, "pbMain")->maximum());
    // Any wait cursor set during the run must have been taken off again, or it would stay over the
    // whole application.
    QVERIFY(QApplication::overrideCursor() == nullptr);
    // The summary stays until it is closed; Esc closes it as done.
    QVERIFY(dialog.isVisible());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
  }

  void BackLeavesEverythingInPlace() {
    TTempFolder source;
    TTempFolder root;
    TScriptedPrompts prompts;
    TfrmFileMover dialog(prompts);
    // A lone song is below the minimum of 3, so the first plan does not give Ash a folder of its
    // own; the second, with a minimum of 1, does.
    dialog.SetLines({Song(source / "a.mp3", "Ash")});
    dialog.show();
    ChooseRoot(dialog, prompts, root.Path());
    ConfirmAndPlan(dialog);
    ClickButton(&dialog, "btnBack");
    QVERIFY(!Control(dialog, "tabPlan")->isVisible());
    QVERIFY(Control(dialog, "btnMoveFiles")->isEnabled());
    QVERIFY(Control(dialog, "btnMoveFiles")->isVisible());
    QVERIFY(Control(dialog, "gbSettings")->isEnabled());
    QVERIFY(platform::FileExists(source / "a.mp3"));
    // Planning alone must not create folders under the root.
    QVERIFY(std::filesystem::is_empty(root.Path()));
    // A changed setting is planned anew.
    TypeMinimum(dialog, 1);
    // The confirmation is still ticked after going back, so the button is clicked without ticking
    // again.
    ClickButton(&dialog, "btnMoveFiles");
    QCOMPARE(Column(Control<QTableWidget>(dialog, "tvMoves"), 1), QStringList{"Ash/a.mp3"});
  }

  void FolderNamesComeFromTheCodePageChosen() {
    TTempFolder source;
    TTempFolder root;
    // "Мир" and "Привет" in Windows-1251; the list line read them in Windows-1252.
    WriteSong(source / "song.mp3", "\xCC\xE8\xF0", "\xCF\xF0\xE8\xE2\xE5\xF2");
    const std::string line = LineOf(source / "song.mp3");
    // Makes sure the line does not already hold the right Cyrillic name; otherwise the test would
    // pass without the code page having any effect.
    QVERIFY(!QString::fromStdString(line).contains(QStringLiteral("\u041C\u0438\u0440")));
    TScriptedPrompts prompts;
    TfrmFileMover dialog(prompts);
    dialog.SetLines({line});
    dialog.SetCodePages(*TCodePage::Find("Windows-1251"), TCodePage());
    dialog.show();
    // One song must be enough here, or it would go to the shared folder and the artist's name
    // would not be tested.
    TypeMinimum(dialog, 1);
    ChooseRoot(dialog, prompts, root.Path());
    ConfirmAndPlan(dialog);
    // The same place is spelled twice: as Unicode characters for the table, and below as the UTF-8
    // bytes the folder names must have on disk.
    const QString place =
        QStringLiteral("\u041C\u0438\u0440/\u041F\u0440\u0438\u0432\u0435\u0442/song.mp3");
    QCOMPARE(Column(Control<QTableWidget>(dialog, "tvMoves"), 1), QStringList{place});
    ClickButton(&dialog, "btnStartMove");
    QVERIFY(platform::FileExists(
        root /
        "\xD0\x9C\xD0\xB8\xD1\x80/\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82/song.mp3"));
  }

  void StopFinishesTheFileInHandAndKeepsTheRestListed() {
    TTempFolder source;
    TTempFolder root;
    std::vector<std::string> lines;
    // Four artists with one song each, so with a minimum of 1 each file has its own target folder
    // and the folders show how far the run got.
    for (const char* artist : {"Ash", "Birch", "Cedar", "Dogwood"})
      lines.push_back(Song(source / (std::string(artist) + ".mp3"), artist));
    TScriptedPrompts prompts;
    TfrmFileMover dialog(prompts);
    dialog.SetLines(lines);
    dialog.show();
    TypeMinimum(dialog, 1);
    ChooseRoot(dialog, prompts, root.Path());
    ConfirmAndPlan(dialog);
    // Stop is pressed while the first file has arrived and the run goes on.
    QTimer watcher;
    bool pressed = false;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
      // Waits for the first file to arrive and then acts once; without the flag, later ticks would
      // press Stop again.
      if (pressed || !platform::FileExists(root / "Ash/Ash.mp3")) return;
      pressed = true;
      QVERIFY(Control(dialog, "btnStop")->isVisible());
      // Close is not offered during the run; Stop takes its place until the summary is there.
      QVERIFY(!Control(dialog, "btnClose")->isVisible());
      ClickButton(&dialog, "btnStop");
    });
    watcher.start(0);
    ClickButton(&dialog, "btnStartMove");
    watcher.stop();
    // Shows that the callback really ran. Without it, a failure below could not be told from a run
    // in which Stop was not pressed.
    QVERIFY(pressed);
    QVERIFY(platform::FileExists(root / "Ash/Ash.mp3"));
    for (const char* artist : {"Birch", "Cedar", "Dogwood"})
      QVERIFY(platform::FileExists(source / (std::string(artist) + ".mp3")));
    // Target folders are made only as files reach them, so a file not reached leaves no empty
    // folder behind.
    QVERIFY(!std::filesystem::exists(root / "Birch"));
    QCOMPARE(FileNamesOf(dialog.NotMoved()),
             (std::vector<std::string>{source / "Birch.mp3", source / "Cedar.mp3",
                                       source / "Dogwood.mp3"}));
    const QString summary = Control<QPlainTextEdit>(dialog, "edSummary")->toPlainText();
    QVERIFY2(summary.startsWith("Stopped. Moved 1 of 4 files."), qPrintable(summary));
    QVERIFY2(summary.contains("not reached: the run was stopped (3):"), qPrintable(summary));
    // A stopped run also closes as accepted, as a complete one does.
    ClickButton(&dialog, "btnClose");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
  }

  void CoverImagesAlongAndEmptiedFoldersGo() {
    TTempFolder source;
    TTempFolder root;
    // Two source folders with different ends: album keeps a file that is not moved, solo holds one
    // song and is emptied.
    std::filesystem::create_directories(source / "album");
    std::filesystem::create_directories(source / "solo");
    const std::vector<std::string> lines = {Song(source / "album/1.mp3", "Ash", "Tides"),
                                            Song(source / "album/2.mp3", "Ash", "Tides"),
                                            Song(source / "solo/3.mp3", "Birch")};
    WriteFileBytes(source / "album/cover.jpg", "front");
    WriteFileBytes(source / "album/notes.cue", "cue");
    TScriptedPrompts prompts;
    TfrmFileMover dialog(prompts);
    dialog.SetLines(lines);
    dialog.show();
    TypeMinimum(dialog, 1);
    ChooseRoot(dialog, prompts, root.Path());
    ConfirmAndPlan(dialog);
    auto* staysBehind = Control<QListWidget>(dialog, "lwStaysBehind");
    // Covers are left behind by default, so both cover.jpg and notes.cue are listed at first.
    QCOMPARE(staysBehind->count(), 2);
    QVERIFY(!Control<QCheckBox>(dialog, "cbTakeCovers")->isChecked());
    // Ticking the box updates the plan already on screen: the cover leaves this list and appears
    // among the moves, next to the songs of its album.
    ClickCheckBox(Control<QCheckBox>(dialog, "cbTakeCovers"));
    QCOMPARE(staysBehind->count(), 1);
    QCOMPARE(staysBehind->item(0)->text(), Q(source / "album/notes.cue"));
    QVERIFY(Column(Control<QTableWidget>(dialog, "tvMoves"), 1).contains("Ash/Tides/cover.jpg"));
    ClickButton(&dialog, "btnStartMove");
    QCOMPARE(ReadFileBytes(root / "Ash/Tides/cover.jpg"), std::string("front"));
    QVERIFY(platform::FileExists(source / "album/notes.cue"));
    // Only solo goes. The album folder still contains notes.cue and must stay.
    QVERIFY(!std::filesystem::exists(source / "solo"));
    const QString summary = Control<QPlainTextEdit>(dialog, "edSummary")->toPlainText();
    // The cover is counted on its own line and not among the files, so the first line says 3 of 3
    // although four files changed place.
    QCOMPARE(summary, QString("Moved 3 of 3 files.\nTook 1 cover image along.\n"
                              "Removed 1 folder the move emptied."));
  }

  void GenreLayoutRun() {
    TTempFolder source;
    TTempFolder root;
    TScriptedPrompts prompts;
    TfrmFileMover dialog(prompts);
    dialog.SetLines(
        {Song(source / "a.mp3", "Ash", "", kPop), Song(source / "b.mp3", "Ash", "", kPop)});
    dialog.show();
    // The point lies near the left edge, where a radio button has its mark, so the click lands on
    // the button whatever its width.
    QTest::mouseClick(Control(dialog, "rgMoveTypeItem0"), Qt::LeftButton, {}, QPoint(6, 10));
    QCOMPARE(dialog.MoveTypeIndex(), 0);
    TypeMinimum(dialog, 1);
    ChooseRoot(dialog, prompts, root.Path());
    ConfirmAndMove(dialog);
    // The genre becomes the outermost folder. The songs have no album, so they lie directly in the
    // artist's folder.
    QVERIFY(platform::FileExists(root / "pop/Ash/a.mp3"));
    QVERIFY(platform::FileExists(root / "pop/Ash/b.mp3"));
    QCOMPARE(prompts.Texts(TScriptedPrompts::TKind::Error), QStringList());
  }

  void EmptyListEndsWithAFullBar() {
    TTempFolder root;
    TScriptedPrompts prompts;
    TfrmFileMover dialog(prompts);
    dialog.show();
    ChooseRoot(dialog, prompts, root.Path());
    // With no lines the dialog still goes through the plan and the summary, so an empty list needs
    // no path of its own.
    ConfirmAndMove(dialog);
    QCOMPARE(Control<QPlainTextEdit>(dialog, "edSummary")->toPlainText(),
             QString("Moved 0 of 0 files."));
    ClickButton(&dialog, "btnClose");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The bar must be full even though no file advanced it. It can still be read after closing,
    // because the dialog object lives until the test ends.
    QCOMPARE(Control<QProgressBar>(dialog, "pbMain")->value(),
             Control<QProgressBar>(dialog, "pbMain")->maximum());
    QVERIFY(std::filesystem::is_empty(root.Path()));
  }
};

}  // namespace sorrelwright

QTEST_MAIN(sorrelwright::FileMoverTest)
#include "file_mover_test.moc"
