// A window made from its description's tables: the controls they name, in their order, bound to the
// window's handlers and translated.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/language/Language.h"
#include "platform/language/TextTables.h"
#include "platform/ui/CommandTable.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Strip.h"

using namespace platform::ui;

namespace {

// Rows refer to controls by object name: the label's buddy is the edit listed after it. The
// ampersand in "C&have" marks h, so Alt+H is the shortcut the focus test presses.
constexpr StripItem kFilterStrip[] = {
    {.kind = StripItem::Label, .name = "lblChave", .text = "C&have", .buddy = "edtChave"},
    {.kind = StripItem::LineEdit, .name = "edtChave", .width = 160, .maxLength = 100},
    {.kind = StripItem::Spacing, .width = 12},
    {.kind = StripItem::RadioButton, .name = "rbErro", .text = "Erro", .checked = true},
    {.kind = StripItem::RadioButton, .name = "rbTodos", .text = "Todos"},
    {.kind = StripItem::Slot, .name = "combo_periodos", .text = "Hoje"},
    {.kind = StripItem::LineEdit, .name = "edtHorario", .mask = "99:99", .width = 50},
    {.kind = StripItem::Button, .name = "b_Localizar", .text = "Localizar", .hint = "Localiza a chave"},
    {.kind = StripItem::Swatch, .name = "pnErro", .rgb = 0xFFAEAE},
    {.kind = StripItem::Stretch, .stretch = 1},
};

class TableWindow : public Form {
  public:
    TableWindow() {
        setObjectName("F_Tabelas");
        auto* layout = new QVBoxLayout(this);
        // For the Slot row makeStrip calls this function to make the control. The combo gets the
        // given parent, which owns it, and must take the item's name, or child() could not find
        // it.
        strip = makeStrip(this, "pnlFiltros", kFilterStrip, {{6, 2, 6, 2}},
                          [](QWidget* parent, const StripItem& item) {
                              auto* combo = new QComboBox(parent);
                              combo->setObjectName(item.name);
                              // The first item added to an empty combo box becomes the current
                              // one, so currentText() is "Hoje" without a call to select it.
                              combo->addItem(item.text);
                              return combo;
                          });
        layout->addWidget(strip);
    }
    // Virtual and counted, so a test can tell whether a click reached this version or an override.
    virtual void searchClick() { ++searches; }
    Panel* strip;
    int searches = 0;
};

// A handler bound by the table stays virtual.
class DerivedWindow : public TableWindow {
  public:
    void searchClick() override { ++derivedSearches; }
    int derivedSearches = 0;
};

}  // namespace

TEST(WindowTables, AStripHasTheTablesControlsInItsOrderAndTabFollowsIt) {
    TableWindow window;
    window.showModeless();
    // Showing the window and letting its events run settles the layout, so the widths read below
    // are the final ones.
    QApplication::processEvents();

    // Kept as a reference because the focus check further down compares this very control's
    // address.
    const auto& key = child<QLineEdit>(window, "edtChave");
    EXPECT_EQ(key.width(), 160);
    EXPECT_EQ(key.maxLength(), 100);
    EXPECT_EQ(child<QLineEdit>(window, "edtHorario").inputMask(), "99:99");
    EXPECT_TRUE(child<QRadioButton>(window, "rbErro").isChecked());
    EXPECT_FALSE(child<QRadioButton>(window, "rbTodos").isChecked());
    EXPECT_EQ(child<QComboBox>(window, "combo_periodos").currentText(), "Hoje")
        << "the slot's maker reads its item";
    const auto& button = child<SpeedButton>(window, "b_Localizar");
    EXPECT_EQ(button.text(), "Localizar");
    EXPECT_EQ(button.toolTip(), "Localiza a chave");
    const auto& swatch = child<Panel>(window, "pnErro");
    // The table's 0xFFAEAE splits into FF, AE and AE; AE is 10 * 16 + 14 = 174, which gives (255,
    // 174, 174).
    EXPECT_EQ(swatch.palette().color(QPalette::Window), QColor(255, 174, 174));
    EXPECT_EQ(child<QLabel>(window, "lblChave").textFormat(), Qt::PlainText);

    // Left to right as the table lists them; Tab takes the same road.
    std::vector<std::string> shown;
    // Spacing and stretch are layout items without a widget, so widget() is null for them and they
    // are skipped: ten table rows leave eight names.
    for (int i = 0; i < window.strip->layout()->count(); ++i)
        if (QWidget* control = window.strip->layout()->itemAt(i)->widget())
            shown.push_back(control->objectName().toStdString());
    EXPECT_EQ(shown, (std::vector<std::string>{"lblChave", "edtChave", "rbErro", "rbTodos", "combo_periodos",
                                               "edtHorario", "b_Localizar", "pnErro"}));
    QTest::keyClick(&window, Qt::Key_H, Qt::AltModifier);
    // This has to stop the test on failure, since the loop below sends its keys to whatever holds
    // the focus and starts counting from the key edit.
    ASSERT_EQ(QApplication::focusWidget(), &key) << "the label's shortcut focuses its buddy";
    std::vector<std::string> tabbed;
    for (int i = 0; i < 4; ++i) {
        // Each Tab goes to the control that has the focus now, so every press continues from where
        // the last one ended. From edtChave the first lands on rbErro, the checked radio button,
        // and the next leaves the group, passing over rbTodos.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        tabbed.push_back(QApplication::focusWidget()->objectName().toStdString());
    }
    EXPECT_EQ(tabbed, (std::vector<std::string>{"rbErro", "combo_periodos", "edtHorario", "b_Localizar"}))
        << "one stop for the group of radio buttons";
}

TEST(WindowTables, AClickRunsTheBoundHandlerAndANameTheWindowLacksFailsWhenItIsMade) {
    DerivedWindow window;
    constexpr CommandBinding<TableWindow> kCommands[] = {{"b_Localizar", &TableWindow::searchClick}};
    // The cast gives the window the type the bindings are written for. The object is still a
    // DerivedWindow, so calling through &TableWindow::searchClick runs the override:
    // derivedSearches becomes 1 and searches stays 0.
    bindCommands(static_cast<TableWindow&>(window), kCommands);
    child<SpeedButton>(window, "b_Localizar").click();
    // Events run before the counters are read, so a handler that was queued rather than called
    // inside click() would be counted too.
    QApplication::processEvents();
    EXPECT_EQ(window.derivedSearches, 1);
    EXPECT_EQ(window.searches, 0);

    constexpr CommandBinding<TableWindow> kMissing[] = {{"b_Executar", &TableWindow::searchClick}};
    // The error comes from binding itself, with no click needed, so a wrong name in a table shows
    // up as soon as the window is made.
    EXPECT_THROW(bindCommands(static_cast<TableWindow&>(window), kMissing), std::logic_error);
    // A control of that name but of another type is no button.
    constexpr CommandBinding<TableWindow> kNotAButton[] = {{"edtChave", &TableWindow::searchClick}};
    EXPECT_THROW(bindCommands(static_cast<TableWindow&>(window), kNotAButton), std::logic_error);
    // Nor is a plain tool button, which Qt's own lookup would take for one.
    auto* plain = new QToolButton(&window);
    plain->setObjectName("b_Simples");
    constexpr CommandBinding<TableWindow> kPlainButton[] = {{"b_Simples", &TableWindow::searchClick}};
    EXPECT_THROW(bindCommands(static_cast<TableWindow&>(window), kPlainButton), std::logic_error);
    // child() checks the type as well as the name: edtChave exists, but as a line edit.
    EXPECT_THROW(child<QRadioButton>(window, "edtChave"), std::logic_error);
}

namespace {

// Each name carries its texts in a fixed order: Portuguese, Spanish, English. translate() counts
// them from 1, so 3 picks "&Key" and 2 picks "C&lave". The shortcut letter belongs to the text and
// may change with the language.
constexpr NamedTexts kCaptions[] = {
    {"lblChave", {"C&have", "C&lave", "&Key"}},
    {"b_Localizar", {"Localizar", "Buscar", "Find"}},
};
constexpr NamedTexts kHints[] = {{"b_Localizar", {"Localiza a chave", "Busca la clave", "Finds the key"}}};
constexpr NamedTexts kStrings[] = {{"Limite", {"Mostrando %1", "Mostrando %1", "Showing %1"}}};

// Items have no names of their own, so an entry belongs to the combo box item at the same
// position: the second entry translates item 1.
struct Period {
    std::array<const char*, 3> captions;
};
constexpr Period kPeriods[] = {{{"Hoje", "Hoy", "Today"}}, {{"Ontem", "Ayer", "Yesterday"}}};

}  // namespace

TEST(WindowTables, TheTextTablesTranslateCaptionsHintsStringsAndItems) {
    TableWindow window;
    auto& periods = child<QComboBox>(window, "combo_periodos");
    // Removes the "Hoje" the slot's maker added; otherwise the list would hold three items and no
    // longer line up with kPeriods.
    periods.clear();
    periods.addItems({"Hoje", "Ontem"});
    // Selects the second item, because a translation that reset the selection to the first would
    // go unnoticed if the first were already current.
    periods.setCurrentIndex(1);
    TranslationComponent texts(&window);
    // "Limite" names no control; it is a text the code asks for with string(), and its %1 is left
    // in place for the caller to fill.
    loadTexts(texts, {kCaptions, kHints, kStrings, {}});
    loadItems(texts, "combo_periodos", kPeriods);

    texts.translate(3);
    EXPECT_EQ(child<QLabel>(window, "lblChave").text(), "&Key");
    EXPECT_EQ(child<SpeedButton>(window, "b_Localizar").text(), "Find");
    EXPECT_EQ(child<SpeedButton>(window, "b_Localizar").toolTip(), "Finds the key");
    EXPECT_EQ(texts.string("Limite"), "Showing %1");
    EXPECT_EQ(periods.itemText(0), "Today");
    EXPECT_EQ(periods.currentText(), "Yesterday") << "the current item stays the current one";
    // Goes straight from the third language to the second, so the texts must come from the tables
    // and not depend on what the controls show at the moment.
    texts.translate(2);
    EXPECT_EQ(child<SpeedButton>(window, "b_Localizar").text(), "Buscar");
    EXPECT_EQ(periods.itemText(1), "Ayer");
}

namespace {

// A Row item starts a row and names its label, and Beside items continue it: b_api and DBT_API
// both join the row of DBE_API. An Alone item has no label.
constexpr GridItem kGrid[] = {
    {.place = GridItem::Row,
     .kind = GridItem::Edit,
     .name = "DBE_API",
     .label = "Label1",
     .caption = "API",
     .width = 72},
    {.place = GridItem::Beside, .kind = GridItem::Button, .name = "b_api", .text = "..."},
    {.place = GridItem::Beside, .kind = GridItem::Text, .name = "DBT_API"},
    {.place = GridItem::Row,
     .kind = GridItem::ComboBox,
     .name = "DBC_Metodo",
     .label = "Label2",
     .caption = "Metodo",
     .width = 182},
    {.place = GridItem::Alone,
     .kind = GridItem::CheckBox,
     .name = "cb_resolve",
     .text = "Resolver",
     .values = {"1", "0"}},
};
// Checked while compiling, so a table that breaks the rules stops the build instead of failing
// when a window is made.
static_assert(isGrid(kGrid));
// A control beside nothing, a row without its label and a check box that stores nothing make no grid.
constexpr GridItem kBesideNothing[] = {{.place = GridItem::Beside, .kind = GridItem::Text, .name = "a"}};
constexpr GridItem kUnlabelledRow[] = {{.place = GridItem::Row, .kind = GridItem::Text, .name = "a"}};
// An Alone item closes its row to others, so a Beside item may not follow it, though it may follow
// another Beside item.
constexpr GridItem kBesideAlone[] = {
    {.place = GridItem::Alone, .kind = GridItem::Text, .name = "a"},
    {.place = GridItem::Beside, .kind = GridItem::Text, .name = "b"},
};
constexpr GridItem kValuelessCheckBox[] = {
    {.place = GridItem::Alone, .kind = GridItem::CheckBox, .name = "c"}};
static_assert(!isGrid(kBesideNothing) && !isGrid(kUnlabelledRow) && !isGrid(kBesideAlone) &&
              !isGrid(kValuelessCheckBox));

}  // namespace

TEST(WindowTables, AGridPutsEachLabelBeforeItsRowAndTheRowsControlsSideBySide) {
    Form window;
    // Much taller than three rows need, so the check on the last row's bottom can show that spare
    // height does not push the rows apart.
    window.resize(500, 160);
    makeGrid(&window, kGrid,
             {.margins = {12, 6, 12, 6}, .columnSpacing = 8, .rowSpacing = 3, .controlSpacing = 6});
    window.showModeless();
    QApplication::processEvents();

    const auto& apiLabel = child<QLabel>(window, "Label1");
    const auto& api = child<DBEdit>(window, "DBE_API");
    const auto& search = child<SpeedButton>(window, "b_api");
    const auto& name = child<DBText>(window, "DBT_API");
    const auto& method = child<DBComboBox>(window, "DBC_Metodo");
    const auto& resolve = child<DBCheckBox>(window, "cb_resolve");
    EXPECT_EQ(apiLabel.text(), "API");
    EXPECT_EQ(child<QLabel>(window, "Label2").text(), "Metodo");
    EXPECT_EQ(api.width(), 72);
    EXPECT_EQ(method.width(), 182);
    EXPECT_EQ(search.text(), "...");
    EXPECT_EQ(resolve.text(), "Resolver");

    // The labels' column ends before the controls', right-aligned labels ending together.
    EXPECT_EQ(apiLabel.geometry().right(), child<QLabel>(window, "Label2").geometry().right());
    // QRect::right() is the last pixel inside, x + width - 1, hence the corrections by one here
    // and below. An edit at x = 100 and 72 wide has right() = 171, and with a spacing of 6 its
    // neighbour starts at 171 + 1 + 6 = 178.
    EXPECT_EQ(api.x() - apiLabel.geometry().right() - 1, 8);
    EXPECT_EQ(apiLabel.geometry().center().y(), api.geometry().center().y());
    // Beside items follow on the row, 6 pixels apart; each row under the last, 3 pixels apart.
    EXPECT_EQ(search.x(), api.geometry().right() + 1 + 6);
    EXPECT_EQ(name.x(), search.geometry().right() + 1 + 6);
    EXPECT_EQ(search.geometry().center().y(), api.geometry().center().y());
    EXPECT_EQ(method.x(), api.x());
    EXPECT_GT(method.y(), api.geometry().bottom());
    // A control alone has a row of its own in the controls' column, and the last row takes the rest.
    EXPECT_EQ(resolve.x(), api.x());
    EXPECT_GT(resolve.y(), method.geometry().bottom());
    // The window is 160 high, so ending above 100 means the remaining height lies below the check
    // box.
    EXPECT_LT(resolve.geometry().bottom(), 100);
    EXPECT_EQ(api.y(), 6);
}
