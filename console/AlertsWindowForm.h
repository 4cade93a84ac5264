/*
 * Holds the constant tables that createLayout and translateCaptions walk through to make, wire and
 * caption the window. The tables are tied together by plain strings: a button's name in kToolStrip
 * is also its key in kGlyphs, kCommands and kCaptions, and an editor row's names match object
 * names set in createLayout. The compiler does not check these links, so a renamed control has to
 * be changed in every table that mentions it. Each set of three texts is in the order Portuguese,
 * Spanish, English.
 */
#pragma once

// The alerts window's description: its tool strip and the buttons' handlers, the rule editor's
// labelled controls, the lists' columns and its texts in the three languages. AlertsWindowForm.cpp
// builds it from these tables.

#include <QColor>
#include <QStyle>

#include <array>

#include "console/AlertsWindow.h"
#include "platform/language/TextTables.h"
#include "platform/ui/CommandTable.h"
#include "platform/ui/Strip.h"

namespace alerts_window {

using platform::ui::NamedTexts;
using platform::ui::StripItem;
using Window = AlertsWindow;

// Light red for a failed delivery and light yellow for a pending one. Being inline, each colour is
// one object however many files include this header.
inline const QColor kDeliveryFailed(255, 174, 174);
inline const QColor kDeliveryPending(255, 255, 147);

// After the inherited close button.
inline constexpr StripItem kToolStrip[] = {
    {.kind = StripItem::Spacing, .name = "ToolButton1", .width = 8},
    {.kind = StripItem::Button, .name = "B_Novo", .text = "&Novo"},
    {.kind = StripItem::Button, .name = "B_Salvar", .text = "Sal&var"},
    {.kind = StripItem::Button, .name = "B_Excluir", .text = "E&xcluir"},
    {.kind = StripItem::Button, .name = "B_Atualizar", .text = "&Atualizar"},
};
// createLayout looks up each name as a SpeedButton of the window, so a name here must be one that
// kToolStrip makes.
inline constexpr std::pair<const char*, QStyle::StandardPixmap> kGlyphs[] = {
    {"B_Novo", QStyle::SP_FileIcon},
    {"B_Salvar", QStyle::SP_DialogSaveButton},
    {"B_Excluir", QStyle::SP_TrashIcon},
    {"B_Atualizar", QStyle::SP_BrowserReload},
};
// The member pointers are formed outside the class, so a handler listed here has to be a public
// method of AlertsWindow. B_Atualizar has no click method of its own and goes straight to refresh.
inline constexpr platform::ui::CommandBinding<Window> kCommands[] = {
    {"B_Novo", &Window::B_NovoClick},
    {"B_Salvar", &Window::B_SalvarClick},
    {"B_Excluir", &Window::B_ExcluirClick},
    {"B_Atualizar", &Window::refresh},
};

// The rule editor's labelled controls, in its two columns, top to bottom; "Ativo" closes the right
// one without a label.
struct EditorRow {
    // The values index the array of form layouts in createLayout, so Left has to stay 0 and Right
    // 1.
    enum Side { Left, Right };
    Side side;
    // Object name of the QLabel, and the key of its text in kCaptions.
    const char* label;
    // Portuguese text the label is created with, before the translated texts are loaded.
    const char* caption;
    // Object name of a control that createLayout has made before it reads the row.
    const char* control;
};
// Rows of one side appear in the order given here, six on the left and four on the right. A row
// only has to be in order among those of its own side, since each side has its own form layout.
inline constexpr EditorRow kEditorRows[] = {
    {EditorRow::Left, "lbApi", "API", "cbApi"},
    {EditorRow::Left, "lbRecurso", "Recurso", "cbRecurso"},
    {EditorRow::Left, "lbNome", "Nome", "edNome"},
    {EditorRow::Left, "lbTipo", "Tipo", "cbTipo"},
    {EditorRow::Left, "lbQuantidade", "Falhas", "edQuantidade"},
    {EditorRow::Left, "lbMinutos", "Minutos", "edMinutos"},
    {EditorRow::Right, "lbSilencio", "Silêncio (min.)", "edSilencio"},
    {EditorRow::Right, "lbEmails", "E-mails", "edEmails"},
    {EditorRow::Right, "lbWebhook", "Webhook (https)", "edWebhook"},
    {EditorRow::Right, "lbSegredo", "Segredo do webhook", "edSegredo"},
};

// A rule's kinds: the code it stores (and shows until the texts load) and its captions.
struct RuleKind {
    // Also the data of the item in cbTipo, so it must not be translated.
    const char* value;
    // Portuguese, Spanish and English, in that order.
    std::array<const char*, 3> captions;
};
// The order is that of the items in cbTipo. The code PENDENTE is also a delivery's state, so
// kStrings keeps the state's word under PENDENTE and the rule kind's under PENDENTE_REGRA.
inline constexpr RuleKind kRuleKinds[] = {
    {"QUEBRA", {"Job parado", "Job detenido", "Job stopped"}},
    {"FALHAS", {"Falhas num intervalo", "Fallos en un intervalo", "Failures within an interval"}},
    {"SEM SUCESSO", {"Sem sucesso por um tempo", "Sin éxito durante un tiempo", "No success for a while"}},
    {"PENDENTE",
     {"Falha pendente por um tempo", "Fallo pendiente durante un tiempo", "Failure pending for a while"}},
};

// A list's column: the string of its caption and its width (0: the last, left as it comes).
struct ListColumn {
    // A key into kStrings, not the text shown: "Limite" appears as "Failures" in English.
    const char* caption;
    int width;
};
// The columns follow the select list of kRuleLines with its id columns left out, so nome_api comes
// first and ativo last. Segredo stands for segredo_definido, which tells only whether there is a
// secret.
inline constexpr ListColumn kRuleColumns[] = {
    {"API", 110},     {"Recurso", 140}, {"Nome", 170},    {"Tipo", 110},   {"Limite", 60}, {"Minutos", 60},
    {"Silencio", 90}, {"Emails", 220},  {"Webhook", 220}, {"Segredo", 70}, {"Ativo", 0},
};
// These ten columns are in the same order as the ten fields selected by kDeliveryLines. A column
// added or moved in one should be matched in the other.
inline constexpr ListColumn kDeliveryColumns[] = {
    {"DisparadoEm", 130}, {"Alerta", 170},    {"Ocorrencias", 80}, {"Canal", 70},   {"Destino", 220},
    {"Situacao", 80},     {"Tentativas", 70}, {"EntregueEm", 130}, {"Motivo", 260}, {"Assunto", 0},
};

// The keys are object names, apart from F_Alertas, which carries the window's title. The letter
// after & is the access key and differs between the buttons within each language: in Portuguese N,
// V, X, A and S. A new caption should keep clear of the letters already taken in its language.
// B_Sair is not in kToolStrip because the close button is inherited.
inline constexpr NamedTexts kCaptions[] = {
    {"F_Alertas",
     {"Console de Integração - Alertas", "Consola de Integración - Alertas", "Integration Console - Alerts"}},
    {"B_Novo", {"&Novo", "&Nuevo", "&New"}},
    {"B_Salvar", {"Sal&var", "&Guardar", "Sa&ve"}},
    {"B_Excluir", {"E&xcluir", "E&liminar", "&Delete"}},
    {"B_Atualizar", {"&Atualizar", "&Actualizar", "&Refresh"}},
    {"B_Sair", {"&Sair", "&Salir", "E&xit"}},
    {"Sair1", {"&Sair", "&Salir", "E&xit"}},
    {"lbRegras", {"Regras", "Reglas", "Rules"}},
    {"lbEntregas", {"Entregas", "Entregas", "Deliveries"}},
    {"lbApi", {"API", "API", "API"}},
    {"lbRecurso", {"Recurso", "Recurso", "Resource"}},
    {"lbNome", {"Nome", "Nombre", "Name"}},
    {"lbTipo", {"Tipo", "Tipo", "Kind"}},
    {"lbQuantidade", {"Falhas", "Fallos", "Failures"}},
    {"lbMinutos", {"Minutos", "Minutos", "Minutes"}},
    {"lbSilencio", {"Silêncio (min.)", "Silencio (min.)", "Quiet period (min.)"}},
    {"lbEmails", {"E-mails", "Correos", "E-mails"}},
    {"lbWebhook", {"Webhook (https)", "Webhook (https)", "Webhook (https)"}},
    {"lbSegredo", {"Segredo do webhook", "Secreto del webhook", "Webhook secret"}},
    {"ckAtivo", {"Ativo", "Activo", "Active"}},
};
// Keyed by object name like the captions. Buttons that are not listed get no hint from this table.
inline constexpr NamedTexts kHints[] = {
    {"B_Sair", {"Fechar a tela", "Cerrar la pantalla", "Close the window"}},
    {"B_Atualizar",
     {"Lê as regras e as entregas novamente (F5)", "Lee las reglas y las entregas de nuevo (F5)",
      "Reads the rules and the deliveries again (F5)"}},
};
// The lists' captions, the states and kinds by their code, the editor's words and messages.
inline constexpr NamedTexts kStrings[] = {
    {"API", {"API", "API", "API"}},
    {"Recurso", {"Recurso", "Recurso", "Resource"}},
    {"Nome", {"Nome", "Nombre", "Name"}},
    {"Tipo", {"Tipo", "Tipo", "Kind"}},
    {"Limite", {"Falhas", "Fallos", "Failures"}},
    {"Minutos", {"Minutos", "Minutos", "Minutes"}},
    {"Silencio", {"Silêncio (min.)", "Silencio (min.)", "Quiet (min.)"}},
    {"Emails", {"E-mails", "Correos", "E-mails"}},
    {"Webhook", {"Webhook", "Webhook", "Webhook"}},
    {"Segredo", {"Segredo", "Secreto", "Secret"}},
    {"Ativo", {"Ativo", "Activo", "Active"}},
    {"Definido", {"definido", "definido", "set"}},
    {"Sim", {"Sim", "Sí", "Yes"}},
    {"Nao", {"Não", "No", "No"}},
    {"TodaApi", {"(toda a API)", "(toda la API)", "(the whole API)"}},
    {"SegredoMantido",
     {"(definido: em branco o mantém)", "(definido: en blanco se mantiene)", "(set: left blank it stays)"}},
    {"DisparadoEm", {"Disparado em", "Disparado el", "Fired at"}},
    {"Alerta", {"Alerta", "Alerta", "Alert"}},
    {"Ocorrencias", {"Ocorrências", "Ocurrencias", "Occurrences"}},
    {"Canal", {"Canal", "Canal", "Channel"}},
    {"Destino", {"Destino", "Destino", "Recipient"}},
    {"Situacao", {"Situação", "Situación", "State"}},
    {"Tentativas", {"Tentativas", "Intentos", "Attempts"}},
    {"EntregueEm", {"Entregue em", "Entregado el", "Delivered at"}},
    {"Motivo", {"Motivo", "Motivo", "Reason"}},
    {"Assunto", {"Assunto", "Asunto", "Subject"}},
    {"PENDENTE", {"Pendente", "Pendiente", "Pending"}},
    {"ENTREGUE", {"Entregue", "Entregado", "Delivered"}},
    {"FALHOU", {"Falhou", "Falló", "Failed"}},
    {"QUEBRA", {"Job parado", "Job detenido", "Job stopped"}},
    {"FALHAS", {"Falhas", "Fallos", "Failures"}},
    {"SEM SUCESSO", {"Sem sucesso", "Sin éxito", "No success"}},
    {"PENDENTE_REGRA", {"Falha pendente", "Fallo pendiente", "Pending failure"}},
    {"ConfirmaExclusao",
     {"Excluir a regra de alerta selecionada?", "¿Eliminar la regla de alerta seleccionada?",
      "Delete the selected alert rule?"}},
    {"NaoAlterada",
     {"A regra de alerta não foi gravada: ela não existe mais, ou você não administra a sua API.",
      "La regla de alerta no se grabó: ya no existe, o usted no administra su API.",
      "The alert rule was not saved: it no longer exists, or you do not administer its API."}},
    {"EscolhaApi", {"Escolha a API da regra.", "Elija la API de la regla.", "Choose the rule's API."}},
};
// The tables are given by position: captions, hints, then strings. Kinds are not among them;
// translateCaptions loads kRuleKinds separately with loadItems.
inline constexpr platform::ui::WindowTexts kTexts{kCaptions, kHints, kStrings, {}};

}  // namespace alerts_window
