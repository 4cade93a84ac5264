#pragma once

#include "platform/language/Language.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "framework/C_Global_Form5.h"
#include "framework/PesquisaStyle.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/grid/Grids.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

// The operator lists of the search dialogs; DefaultOperator is a 1-based position in them. Constant,
// as the dialogs are created while the library loads.
using OperatorList = std::array<const char*, 9>;
inline constexpr OperatorList kSearchOperators2 = {"Contendo", "Iniciado", "Finalizado", "=", "<",
                                                   "<=",       ">",        ">=",         "<>"};
inline constexpr OperatorList kSearchOperators5 = {"Iniciado", "Finalizado", "Contendo", "=", "<",
                                                   "<=",       ">",          ">=",       "<>"};

// The comparison part of a search's WHERE line: the operator item and the word, trimmed, as a quoted
// literal with inner quotes doubled, followed by a blank.
std::string Predicado(const std::string& operador, const std::string& valor);

// The head of a search dialog: its caption, the tool strip with "&OK" and "&Cancela", and the column
// layout the dialog goes on filling below it.
struct SearchHeader {
    QVBoxLayout* layout;
    platform::ui::SpeedButton* B_OK;
    platform::ui::SpeedButton* B_Cancela;
};
SearchHeader buildSearchHeader(QWidget& window, ToolStrip& toolStrip);
// The search dialogs' own texts in the three languages, on the dialog's translation component, which
// is bound to the module's languages when they exist (a global dialog is made before them, and bound
// when the host's connection arrives). The column and operator lists are the query's and stay as they are.
void addSearchDialogTexts(platform::ui::TranslationComponent& texts);

// The read-only grid of a search dialog over its query, titles in bold, sorted by a title click.
platform::ui::DataGrid* createSearchGrid(QWidget* parent, platform::db::DataSource& source,
                                         std::function<void(platform::ui::GridColumn&)> titleClick);

// The grid columns of a query's fields, titled by field name and sized to their contents.
void columnsFromQuery(platform::ui::DataGrid& dataGrid, const platform::db::Query& query);

// What the word-search dialogs share: the read-only query with its WHERE and ORDER BY marker lines,
// the tool strip with OK and Cancel, the search panel (column, operator, word, case) and the menu of
// the window. The derived dialog adds its grid and search command.
class TF_PesquisaPalavra : public platform::ui::Form {
  public:
    platform::db::Query Query{"Data_Base"};
    platform::db::DataSource DS_Query{&Query};

    platform::ui::SpeedButton *B_OK, *B_Cancela;
    platform::ui::Panel* Panel1;
    QComboBox *ComboBox1, *ComboBox2;
    QLineEdit* Word_Search;
    QRadioButton *RadioMaiuscula, *RadioMinuscula, *RadioIdentico;
    platform::ui::PopupMenu* PopupMenu1;
    platform::ui::MenuItem *Pesquisar1, *OK1, *Cancela1;
    platform::ui::TranslationComponent siLang_F_Pesquisa{this};

    virtual void B_OKClick();
    virtual void B_CancelaClick();

  protected:
    TF_PesquisaPalavra(const char* name, const OperatorList& operators);

    // Replaces the lines from the WHERE marker up to the ORDER BY marker by the marker and one WHERE
    // line built from the panel's column, operator, word and case choice.
    void replaceWhereLine();
    // The column list from the query's fields; the column and operator preselected (1-based).
    void fillColumns(const std::vector<std::string>& fieldNames, int DefaultField, int DefaultOperator);
    // Shows the search panel and enables the search command, or hides and disables them.
    void showSearch(bool visible);
    // After a search: a result of exactly one row is confirmed at once; otherwise the first row is current.
    void acceptSingleRow();
    // Lays the grid of results into the client area: a double click runs the handler, and the menu's
    // Enter confirms while the grid has the focus.
    void placeResults(QAbstractItemView* grid, std::function<void()> onDoubleClick);
    QAbstractItemView* results() const { return results_; }

    ToolStrip toolStrip_;
    QWidget* clientArea_;
    QWidget* clientArea() const { return clientArea_; }

  private:
    QAbstractItemView* results_ = nullptr;
};

// The word-search dialogs that search through "&Localizar": a tool-strip button enabled once a word is
// typed, the window menu's item, and Enter in the word box, which searches and moves to the results.
class WordSearchWithLocate : public TF_PesquisaPalavra {
  public:
    platform::ui::SpeedButton* B_Localiza;
    platform::ui::PopupMenu* PopupMenu2;
    platform::ui::MenuItem* Localizar1;

    virtual void B_LocalizaClick() = 0;
    virtual void Word_SearchChange();
    virtual void Localizar1Click();

  protected:
    WordSearchWithLocate(const char* name, const OperatorList& operators);
};
