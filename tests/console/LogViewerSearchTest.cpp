// The log viewer's search: the period's presets and boxes, the situation and the company, and the
// search for a key through the resource's whole log.
#include <QApplication>

#include "tests/console/LogViewerTest.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(LogViewerTest, DefaultsListTodaysErrorsWithinAnHourOfTheServerClock) {
    // Near midnight, 50 minutes either way would fall on another day, and the list of today's
    // entries could not hold both.
    if (nearMidnight())
        GTEST_SKIP() << "the hour window crosses midnight";
    const int r = newResource({.api = 3});
    // Fifty minutes leaves ten to spare inside the hour, so a slow run does not push the entry out
    // of the window.
    const std::string before =
        entry({.resource = r, .created = "localtimestamp(0) - interval '50 minutes'", .situation = "ERRO"});
    // The lower-case situation has to be listed too: the filter must not depend on case.
    const std::string after =
        entry({.resource = r, .created = "localtimestamp(0) + interval '50 minutes'", .situation = "erro"});
    // The next three entries each break one condition: 75 minutes is outside the hour, "OK" is not
    // an error, and the last has the right time of day but yesterday's date.
    entry({.resource = r, .created = "localtimestamp(0) - interval '75 minutes'", .situation = "ERRO"});
    entry({.resource = r, .created = "localtimestamp(0)", .situation = "OK"});
    entry({.resource = r, .created = "localtimestamp(0) - interval '1 day'", .situation = "ERRO"});
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        // Opening the window runs no search; the grid shows its hint until "Localiza" is used.
        EXPECT_FALSE(w.Q_Log.active());
        EXPECT_TRUE(w.grid_log->showsEmptyText());
        EXPECT_EQ(w.grid_log->emptyText(), "Sem dados, clique no botão Localiza");
        // Layout requests wait as posted events, so they are delivered before the positions are
        // read.
        QCoreApplication::sendPostedEvents();
        std::vector<int> positions;
        for (QWidget* c : std::initializer_list<QWidget*>{w.ToolButton1, w.b_Executar, w.ToolButton2,
                                                          w.B_Localiza, w.ToolButton3, w.B_Sair})
            positions.push_back(c->x());
        // The values alternate between separator and button: separators at 0, 74 and 147, buttons
        // at 5, 82 and 155.
        EXPECT_THAT(positions, ElementsAre(0, 5, 74, 82, 147, 155));
        // The resource belongs to API 3, which has no company strip; the default period shows the
        // hours and hides the dates.
        EXPECT_FALSE(w.pnlEmpresa->isVisibleTo(&w));
        EXPECT_TRUE(w.PNLHorario->isVisibleTo(&w));
        EXPECT_FALSE(w.PNLData->isVisibleTo(&w));
        search(w);
        // Newest first, so the entry 50 minutes ahead precedes the one 50 minutes back.
        EXPECT_THAT(listedIds(w.Q_Log), ElementsAre(after, before));
        EXPECT_FALSE(w.grid_log->showsEmptyText());
        EXPECT_FALSE(w.pnlAguarde->isVisibleTo(&w));
    });
}

TEST_F(LogViewerTest, PeriodAndSituationFilters) {
    const int r = newResource({.api = 3});
    // These two lie exactly on the limits 08:00 and 18:00 and must be listed, while the two after
    // them miss by one minute, at 07:59 and 18:01.
    const std::string at8 =
        entry({.resource = r, .created = "current_date - 1 + interval '8 hours'", .situation = "ERRO"});
    const std::string at18 =
        entry({.resource = r, .created = "current_date - 1 + interval '18 hours'", .situation = "ERRO"});
    entry(
        {.resource = r, .created = "current_date - 1 + interval '7 hours 59 minutes'", .situation = "ERRO"});
    entry({.resource = r, .created = "current_date - 1 + interval '18 hours 1 minute'", .situation = "ERRO"});
    // Today's entries are one second apart so that their order in the list is certain.
    const std::string ok =
        entry({.resource = r, .created = "current_date::timestamp + interval '1 second'", .situation = "OK"});
    const std::string other = entry({.resource = r,
                                     .created = "current_date::timestamp + interval '2 seconds'",
                                     .situation = "PENDENTE"});
    const std::string error = entry(
        {.resource = r, .created = "current_date::timestamp + interval '3 seconds'", .situation = "ERRO"});
    entry({.resource = r,
           .created = "current_date::timestamp + interval '4 seconds'",
           .situation = std::nullopt});
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        // Position 1 is "Ontem", the day on which the first four entries were created.
        choosePeriod(w, 1);
        w.edtHorarioInicial->setText("08:00");
        w.edtHorarioFinal->setText("18:00");
        search(w);
        EXPECT_THAT(listedIds(w.Q_Log), ElementsAre(at18, at8)) << "Ontem 08:00 to 18:00";

        w.edtHorarioInicial->setText("18:00");
        w.edtHorarioFinal->setText("08:00");
        search(w);
        EXPECT_THAT(listedIds(w.Q_Log), IsEmpty()) << "final time before initial time";
        // Reversed hours give an empty list without a message, unlike reversed dates, which are
        // refused with one.
        EXPECT_THAT(script.shownTexts(), IsEmpty());

        // "Mês Atual" reaches the end of today, whatever the time of today's entries.
        choosePeriod(w, 4);
        EXPECT_FALSE(w.PNLHorario->isVisibleTo(&w));
        w.RbSituacaoTodos->setChecked(true);
        search(w);
        const auto all = listedIds(w.Q_Log);
        // Only the first three are compared, because yesterday's entries follow them except on the
        // first of a month, when yesterday belongs to the month before.
        EXPECT_THAT(std::vector(all.begin(), all.begin() + 3), ElementsAre(error, other, ok))
            << "Todos lists every situation but a null one";
        w.rbSituacaoOK->setChecked(true);
        search(w);
        EXPECT_THAT(listedIds(w.Q_Log), ElementsAre(ok));
    });
}

// Checks every preset in two ways: the boxes against dates worked out by the server, and, for the
// whole-day presets, the search against entries placed on either side of each limit.
TEST_F(LogViewerTest, EachPresetFillsItsBoxesFromTheServersDatesAndWholeDaysReachTheFinalDaysEnd) {
    // Weeks run from Sunday to Saturday; this one ends on the Saturday that is today or next.
    const std::string saturday = "(current_date + 6 - extract(dow from current_date)::int)";
    const std::string monthStart = "date_trunc('month', current_date)::date";
    // The dates are SQL expressions, not values, so the server works them out. The inside and
    // outside lists hold entry ids and are filled later, for the whole-day presets only.
    struct Case {
        const char* item;
        std::string initial, final;
        bool hoursPanel, datesPanel;
        std::vector<std::string> inside, outside;
    };
    // The order is that of the combo box, since the index is used as the position to choose. On
    // Wednesday 16/12/2026 the Saturday expression adds 6 - 3 days and gives the 19th, so "Esta
    // Semana" runs from the 13th to the 16th, cut at today by least(), and "Semana Anterior" from
    // the 6th to the 12th.
    std::vector<Case> cases = {
        {"Hoje", "current_date", "current_date", true, false, {}, {}},
        {"Ontem", "current_date - 1", "current_date - 1", true, false, {}, {}},
        {"Esta Semana", saturday + " - 6", "least(" + saturday + ", current_date)", false, false, {}, {}},
        {"Semana Anterior", saturday + " - 13", saturday + " - 7", false, false, {}, {}},
        {"Mês Atual", monthStart, "current_date", false, false, {}, {}},
        {"Mês Anterior",
         "(" + monthStart + " - interval '1 month')::date",
         monthStart + " - 1",
         false,
         false,
         {},
         {}},
        {"Personalizado",
         "localtimestamp(0) - interval '1 hour'",
         "localtimestamp(0) + interval '1 hour'",
         false,
         true,
         {},
         {}},
    };
    const int r = newResource({.api = 3});
    for (Case& c : cases) {
        // "Hoje" and "Ontem" also depend on the hours and "Personalizado" on the clock, so they
        // get no entries; their empty lists make the loop below skip the search.
        if (c.hoursPanel || c.datesPanel)
            continue;
        // The cast makes both ends midnight timestamps, to which the offsets below are added.
        const std::string periodStart = "(" + c.initial + ")::timestamp",
                          periodEnd = "(" + c.final + ")::timestamp";
        // The final box reads 00:00 of the last day, yet an entry at 23:59:30 of that day must be
        // listed: the search has to reach past the time shown, and past 23:59:00 as well.
        c.inside = {
            entry({.resource = r, .created = periodStart, .situation = "ERRO"}),
            entry({.resource = r, .created = periodEnd + " + interval '23:59:30'", .situation = "ERRO"})};
        // The nearest entries that must stay out: one second before the first day, and 00:00 of
        // the day after the last.
        c.outside = {
            entry({.resource = r, .created = periodStart + " - interval '1 second'", .situation = "ERRO"}),
            entry({.resource = r, .created = periodEnd + " + interval '1 day'", .situation = "ERRO"})};
    }
    // Formats a date expression as the boxes show it, to the minute, on the server at the moment
    // of the call.
    const auto box = [this](const std::string& when) {
        return asOwner("SELECT to_char(" + when + ", 'DD/MM/YYYY HH24:MI')");
    };
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        // With every situation listed, only the period decides which entries are found.
        w.RbSituacaoTodos->setChecked(true);
        for (int position = 0; position < static_cast<int>(cases.size()); ++position) {
            const Case& c = cases[position];
            SCOPED_TRACE(c.item);
            choosePeriod(w, position);
            EXPECT_EQ(w.combo_periodos->currentText().toStdString(), c.item);
            const std::string initial = w.edtDataInicial->text().toStdString(),
                              final = w.edtDataFinal->text().toStdString();
            if (c.datesPanel) {  // the server's clock read when the window opened, up to a minute ago
                // Window opened at 10:59:58, check made at 11:00:01: the box shows 09:59 while the
                // expression now gives 10:00, so the value a minute earlier is accepted too.
                EXPECT_THAT(initial,
                            testing::AnyOf(box(c.initial), box(c.initial + " - interval '1 minute'")));
                EXPECT_THAT(final, testing::AnyOf(box(c.final), box(c.final + " - interval '1 minute'")));
            } else {
                EXPECT_EQ(initial, box(c.initial));
                EXPECT_EQ(final, box(c.final));
            }
            EXPECT_EQ(w.PNLHorario->isVisibleTo(&w), c.hoursPanel);
            EXPECT_EQ(w.PNLData->isVisibleTo(&w), c.datesPanel);
            if (c.inside.empty())
                continue;
            search(w);
            const std::vector<std::string> ids = listedIds(w.Q_Log);
            // All presets' entries share one resource, so a list may also hold those of other
            // presets. Each check therefore looks for its own ids instead of comparing the whole
            // list.
            for (const std::string& id : c.inside)
                EXPECT_THAT(ids, testing::Contains(id))
                    << "from the first day's 00:00 to the final day's 23:59:30";
            for (const std::string& id : c.outside)
                EXPECT_THAT(ids, testing::Not(testing::Contains(id)));
        }
        EXPECT_THAT(script.shownTexts(), IsEmpty());
    });
}

// Each refused pair of dates must leave its message and stop before the query opens; the second
// half checks where the date box's "now" button takes its time from.
TEST_F(LogViewerTest, DateChecksStopTheSearch) {
    const int r = newResource({.api = 3});
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        // Position 6 is "Personalizado", the preset that shows the date boxes for editing.
        choosePeriod(w, 6);
        EXPECT_TRUE(w.PNLData->isVisibleTo(&w));
        struct Case {
            QString initial, final, message;
        };
        // The third pair is reversed by a single minute, across midnight.
        for (const Case& c : {Case{"", "01/01/2026 00:00", "É necessário informar a Data Inicial."},
                              Case{"01/01/2026 00:00", "", "É necessário informar a Data Final."},
                              Case{"02/01/2026 00:00", "01/01/2026 23:59",
                                   "A Data Final deve ser maior ou igual a Data Inicial."}}) {
            w.edtDataInicial->setText(c.initial);
            w.edtDataFinal->setText(c.final);
            search(w);
            // Guards the call to back() below, which is undefined on an empty list.
            ASSERT_FALSE(script.shown().empty());
            // Messages pile up over the three cases, so the latest is the one that belongs to this
            // case.
            EXPECT_EQ(script.shown().back().text, c.message.toStdString());
            // The query stays closed and the waiting panel does not remain on screen after a
            // refusal.
            EXPECT_FALSE(w.Q_Log.active());
            EXPECT_FALSE(w.pnlAguarde->isVisibleTo(&w));
        }
        // The box's own button takes the server's present time, as the presets do, whatever the
        // workstation's clock says: here the session's clock runs half a day apart.
        platform::db::Query shift;
        // Changes only this database session's time zone; the process's own clock is untouched,
        // which is what lets the two be told apart.
        shift.sql().add("SET TIME ZONE INTERVAL '+12:00' HOUR TO MINUTE");
        shift.execSql();
        // The button is an action inside the edit, found by its object name.
        w.edtDataFinal->findChild<QAction*>("agora")->trigger();
        platform::db::Query sessionClock;
        sessionClock.sql().add("SELECT to_char(localtimestamp, 'DD/MM/YYYY HH24') FROM dual");
        sessionClock.open();
        // The first 13 characters are "DD/MM/YYYY HH", so a change of minute between the click and
        // the query does no harm.
        EXPECT_EQ(w.edtDataFinal->text().left(13).toStdString(), sessionClock.field(0).asString());
        const platform::db::DateTime workstation = platform::db::DateTime::now();
        // The same date and hour from the workstation's clock, with the hour padded to two digits
        // so that the texts are comparable.
        EXPECT_NE(w.edtDataFinal->text().left(13).toStdString(),
                  workstation.shortDate() + " " +
                      QString("%1").arg(workstation.parts().hour, 2, 10, QChar('0')).toStdString());
        // The setting lasts as long as the session, so it is returned to the default; otherwise
        // later statements on it would read the shifted clock.
        shift.sql().clear();
        shift.sql().add("SET TIME ZONE LOCAL");
        shift.execSql();
    });
}

TEST_F(LogViewerTest, OnASaturdayTheWeekPresetsAreThatWeekAndTheOneBefore) {
    withViewer(newResource({.api = 3}), [&](TF_ConsoleIntegracaoDetalheLog& w) {
        // The presets' own statement with the server's clock read on Saturday 19/12/2026.
        platform::db::Query dates{"Data_Base"};
        // Takes a copy of each line, so the window's own statement keeps its SYSDATE. The inner
        // loop ends because the replacement does not contain the word it looks for; 7 is that
        // word's length.
        for (std::string gridRow : w.Q_Datas.sql().lines()) {
            for (size_t at = gridRow.find("SYSDATE"); at != std::string::npos; at = gridRow.find("SYSDATE"))
                gridRow.replace(at, 7, "TIMESTAMP '2026-12-19 10:00:00'");
            dates.sql().add(gridRow);
        }
        dates.open();
        const auto days = [&](const char* initial, const char* final) {
            return dates.fieldByName(initial).asDateTime().shortDate() + " " +
                   dates.fieldByName(final).asDateTime().shortDate();
        };
        // A Saturday is the last day of its own week. Taking the next Saturday after it, the 26th,
        // would wrongly give 20 to 26 for this week and 13 to 19 for the one before.
        EXPECT_EQ(days("ESTA_SEMANA_INICIAL", "ESTA_SEMANA_FINAL"), "13/12/2026 19/12/2026");
        EXPECT_EQ(days("SEMANA_PASSADA_INICIAL", "SEMANA_PASSADA_FINAL"), "06/12/2026 12/12/2026");
    });
}

// Asks the database alone, with no window: day number 7 must mean Saturday in its next_day. From
// the 15th that gives the 19th, and six days back is Sunday the 13th.
TEST_F(LogViewerTest, WeekEndsOnSaturday) {
    // 15/12/2026 is a Tuesday: its week runs from Sunday 13 to Saturday 19.
    EXPECT_EQ(asOwner("SELECT to_char(trunc(next_day(date '2026-12-15', 7)) - 6, 'DD/MM/YYYY') || ' ' || "
                      "to_char(trunc(next_day(date '2026-12-15', 7)), 'DD/MM/YYYY')"),
              "13/12/2026 19/12/2026");
}

// A resource of API 2 shows the company strip and its column, and the chosen company then narrows
// the search.
TEST_F(LogViewerTest, CompanyStripOfQuilloryApi) {
    const int r = newResource({.api = 2});
    const std::string companyOne = entry({.resource = r,
                                          .created = "current_date::timestamp + interval '1 second'",
                                          .situation = "ERRO",
                                          .company = 1});
    const std::string companyTwo = entry({.resource = r,
                                          .created = "current_date::timestamp + interval '2 seconds'",
                                          .situation = "ERRO",
                                          .company = 2});
    // Created without a company, to see which choices of the strip let it through.
    const std::string noCompany = entry(
        {.resource = r, .created = "current_date::timestamp + interval '3 seconds'", .situation = "ERRO"});
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        EXPECT_TRUE(w.pnlEmpresa->isVisibleTo(&w));
        EXPECT_TRUE(w.view_log->columnByName("view_logCodigoEmpresa")->visible);
        // The choice for all companies is the last item, compared character for character,
        // trailing space included.
        EXPECT_EQ(w.ComboEmpresa->itemText(w.ComboEmpresa->count() - 1), "< Todoas > ");
        choosePeriod(w, 4);
        // The value 0 stands for all companies and puts no condition on them: the entry without
        // one is listed too.
        w.ComboEmpresa->setEditValue(0);
        search(w);
        EXPECT_THAT(listedIds(w.Q_Log), ElementsAre(noCompany, companyTwo, companyOne));
        // A chosen company leaves out both the other company's entry and the one that has none.
        w.ComboEmpresa->setEditValue(2);
        search(w);
        EXPECT_THAT(listedIds(w.Q_Log), ElementsAre(companyTwo));
    });
}

// The counterpart on API 3: with the strip hidden, no company choice may silently narrow the list,
// so the entries of both companies appear.
TEST_F(LogViewerTest, HiddenCompanyStripFiltersNoCompany) {
    const int r = newResource({.api = 3});
    const std::string companyOne = entry({.resource = r,
                                          .created = "current_date::timestamp + interval '1 second'",
                                          .situation = "ERRO",
                                          .company = 1});
    const std::string companyTwo = entry({.resource = r,
                                          .created = "current_date::timestamp + interval '2 seconds'",
                                          .situation = "ERRO",
                                          .company = 2});
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        EXPECT_FALSE(w.pnlEmpresa->isVisibleTo(&w));
        choosePeriod(w, 4);
        search(w);
        EXPECT_THAT(listedIds(w.Q_Log), ElementsAre(companyTwo, companyOne));
    });
}

// The navigator's count needs its own wording for exactly one row, so the resource is given a
// single entry.
TEST_F(LogViewerTest, OneEntryIsCountedInTheSingular) {
    const int r = newResource({.api = 3});
    entry({.resource = r,
           .created = "current_date::timestamp + interval '1 second'",
           .key = "LOTE-A1",
           .situation = "ERRO"});
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        choosePeriod(w, 4);
        search(w);
        EXPECT_EQ(w.view_logNavigator->countText(), "1 registro");
    });
}

// The entries are built so that each rule of the key search has one that would slip in, or go
// missing, if the rule were dropped.
TEST_F(LogViewerTest, KeySearchFindsAKeyOrItsBeginningInTheWholeLogOfTheResource) {
    const int r = newResource({.api = 3});
    const int other = newResource({.api = 2});
    // Years old and "OK", so the default period and situation would both hide it.
    const std::string old = entry(
        {.resource = r, .created = "timestamp '2021-05-01 10:00:00'", .key = "GTA-123", .situation = "OK"});
    const std::string recent = entry({.resource = r,
                                      .created = "current_date::timestamp + interval '1 second'",
                                      .key = "GTA-1234",
                                      .situation = "ERRO"});
    // Holds "123" but does not begin with "GTA-123", so it shows that only the beginning of a key
    // counts.
    entry({.resource = r, .created = "current_date::timestamp", .key = "GTA-2123", .situation = "ERRO"});
    // Its key would match, but it belongs to another resource.
    entry({.resource = other, .created = "current_date::timestamp", .key = "GTA-1235", .situation = "ERRO"});
    const std::string percent =
        entry({.resource = r, .created = "current_date::timestamp", .key = "A%B", .situation = std::nullopt});
    const std::string underscore =
        entry({.resource = r, .created = "current_date::timestamp", .key = "A_B", .situation = "OK"});
    const std::string backslash =
        entry({.resource = r, .created = "current_date::timestamp", .key = "A\\B", .situation = "OK"});
    const std::string markup =
        entry({.resource = r, .created = "current_date::timestamp", .key = "<b>A</b>", .situation = "OK"});
    // The decoy for the special characters: as SQL LIKE wildcards, "A%" and "A_" would both match
    // "AXB".
    entry({.resource = r, .created = "current_date::timestamp", .key = "AXB", .situation = "OK"});
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        // An empty key is refused with a message, and the focus moves to the box, ready for
        // typing.
        codeClick(w.b_LocalizarChave);
        EXPECT_THAT(script.shownTexts(), ElementsAre("É necessário informar a chave."));
        EXPECT_EQ(QApplication::focusWidget(), w.edtChave);

        QTest::keyClicks(w.edtChave, "GTA-123");
        EXPECT_EQ(w.edtChave->text().toStdString(), "GTA-123");
        codeClick(w.b_LocalizarChave);
        EXPECT_EQ(listedIds(w.Q_Log), (std::vector<std::string>{recent, old}))
            << "any period and situation, this resource only, newest first";
        ASSERT_TRUE(w.pnlLimite->isVisibleTo(&w));
        EXPECT_EQ(w.lblLimite->text().toStdString(),
                  "Chave iniciada por \"GTA-123\", em todo o log do recurso.");
        screenshot(w, "log-viewer-key-search");

        // Marking repeats the key search; "Localiza" goes back to the period's filter.
        codeClick(w.b_SelecionarTodos);
        // The marks must fall on the rows the key search found, not on those of the period filter.
        EXPECT_EQ(markedIds(w.Q_Log), (std::vector<std::string>{recent, old}));
        w.edtChave->setText("A%");
        codeClick(w.b_LocalizarChave);
        EXPECT_EQ(listedIds(w.Q_Log), std::vector<std::string>{percent}) << "% is a character of the key";
        // The ids are held by reference; the strings declared above outlive this array.
        const struct {
            const char* key;
            const std::string& found;
        } literal[] = {{"A_", underscore}, {"A\\", backslash}};
        for (const auto& k : literal) {
            w.edtChave->setText(k.key);
            codeClick(w.b_LocalizarChave);
            EXPECT_EQ(listedIds(w.Q_Log), std::vector<std::string>{k.found})
                << k.key << " is a character of the key";
        }
        // Searches for a key that looks like markup. As rich text the label would swallow the tag
        // and show a bold A, hence the check for plain text.
        w.edtChave->setText("<b>A");
        codeClick(w.b_LocalizarChave);
        EXPECT_EQ(listedIds(w.Q_Log), std::vector<std::string>{markup});
        EXPECT_EQ(w.lblLimite->textFormat(), Qt::PlainText) << "the key is quoted as typed";
        EXPECT_EQ(w.lblLimite->text().toStdString(),
                  "Chave iniciada por \"<b>A\", em todo o log do recurso.");
        search(w);
        // The strip that names the key goes away with the key search, and the default period and
        // situation apply again.
        EXPECT_FALSE(w.pnlLimite->isVisibleTo(&w));
        EXPECT_TRUE(w.Q_Log.isEmpty()) << "no error within the hour";

        // Portuguese comes last so that the loop itself leaves the dispatcher in its usual
        // language.
        const struct {
            int language;
            const char* label;
            const char* button;
        } captions[] = {
            {2, "C&lave", "Buscar clave"}, {3, "&Key", "Find key"}, {1, "C&have", "Localizar chave"}};
        for (const auto& c : captions) {
            DataModule_Library->siLangDispatcher_Main.setActiveLanguage(c.language);
            EXPECT_EQ(w.findChild<QLabel*>("lblChave")->text().toStdString(), c.label);
            EXPECT_EQ(w.b_LocalizarChave->text().toStdString(), c.button);
        }
    });
}
