/*
 * Constant tables from which the preview window takes its looks and wording. Captions are keyed by
 * the object names of the controls, while the other strings are keyed by the names the window asks
 * for through its text function. Renaming an object or a key therefore has to be done on both
 * sides. The numbered placeholders have to agree across the languages that fill them, since the
 * window supplies the values in one fixed order.
 */
#pragma once

// The resend preview's description: its texts in the three languages, and the colours of the kinds
// of change. The window's unit builds it from these tables.

#include <QColor>

#include "platform/language/TextTables.h"

namespace resend_preview {

using platform::ui::NamedTexts;

// Each colour serves twice, for the marked nodes in the documents and for the kind's cell in the
// difference list, so the list acts as a legend.
inline const QColor kChanged(255, 236, 150);
inline const QColor kAdded(200, 240, 200);
inline const QColor kRemoved(255, 205, 205);

// The banners over the documents: their names and looks.
struct Banner {
    // Becomes the label's object name. For the statement it is also the key of its translations in
    // kCaptions.
    const char* name;
    const char* styleSheet;
};
inline constexpr Banner kStatementBanner{
    "statementLabel", "background: rgb(255, 244, 196); color: rgb(110, 60, 0); font-weight: bold;"};
inline constexpr Banner kExchangeBanner{"exchangeLabel", ""};
inline constexpr Banner kSummaryBanner{"summaryLabel", "font-weight: bold;"};
inline constexpr Banner kFailureBanner{
    "failureLabel", "background: rgb(255, 220, 220); color: rgb(150, 0, 0); font-weight: bold;"};

// Used both as the label's first text and as the Portuguese entry of the table, so the two cannot
// drift apart.
inline constexpr const char* kStatement =
    "A pré-visualização mostra o que seria enviado neste momento, montado com os dados atuais. Nada foi "
    "enviado nem gravado no log, e os dados podem mudar antes de um reenvio efetivo.";
// The titles are shared with kCaptions in the same way. Their keys there are the view's name with
// "Title" added, as the window's sidePanel composes it.
inline constexpr const char* kSentTitle = "Documento enviado";
inline constexpr const char* kCurrentTitle = "Documento que seria enviado agora";

// The texts of an entry stand in the order Portuguese, Spanish, English, which are languages 1, 2
// and 3. A text put in the wrong place would show up in another language.
inline constexpr NamedTexts kCaptions[] = {
    {"F_ResendPreview",
     {"Console de Integração - Pré-visualização do reenvio",
      "Consola de Integración - Vista previa del reenvío", "Integration Console - Resend preview"}},
    {"B_Sair", {"&Sair", "&Salir", "E&xit"}},
    {"Sair1", {"&Sair", "&Salir", "E&xit"}},
    {"statementLabel",
     {kStatement,
      "La vista previa muestra lo que se enviaría en este momento, armado con los datos actuales. No se "
      "envió "
      "nada ni se grabó nada en el log, y los datos pueden cambiar antes de un reenvío efectivo.",
      "The preview shows what would be sent at this moment, built from the current data. Nothing was sent or "
      "written to the log, and the data may change before an actual resend."}},
    {"sentViewTitle", {kSentTitle, "Documento enviado", "Document sent"}},
    {"currentViewTitle",
     {kCurrentTitle, "Documento que se enviaría ahora", "Document that would be sent now"}},
};
// The difference list's captions, the kinds of change, the summaries and the failures.
inline constexpr NamedTexts kStrings[] = {
    {"Registro",
     {"Registro %1: %2, chave %3, enviado em %4", "Registro %1: %2, clave %3, enviado el %4",
      "Entry %1: %2, key %3, sent at %4"}},
    {"Reenvio", {"   |   Reenvio: %1 %2", "   |   Reenvío: %1 %2", "   |   Resend: %1 %2"}},
    {"Diferenca", {"Diferença", "Diferencia", "Difference"}},
    {"Caminho", {"Caminho", "Ruta", "Path"}},
    {"Alterado", {"Alterado", "Modificado", "Changed"}},
    {"Incluido", {"Incluído", "Añadido", "Added"}},
    {"Removido", {"Removido", "Eliminado", "Removed"}},
    // Portuguese counts through the JSON layer's own summary; these two are the other languages'.
    {"Resumo", {"", "%1 modificado(s), %2 añadido(s), %3 eliminado(s)", "%1 changed, %2 added, %3 removed"}},
    {"MesmoDocumento",
     {": o reenvio enviaria o mesmo documento.", ": el reenvío enviaría el mismo documento.",
      ": the resend would send the same document."}},
    {"EnviadoInvalido",
     {"O documento enviado não é um JSON válido: não há comparação estrutural.",
      "El documento enviado no es un JSON válido: no hay comparación estructural.",
      "The document sent is not valid JSON: there is no structural comparison."}},
    {"FalhaMontar",
     {"Não foi possível montar o documento do reenvio: %1\nNada foi enviado.",
      "No fue posible armar el documento del reenvío: %1\nNo se envió nada.",
      "The resend's document could not be built: %1\nNothing was sent."}},
    {"NadaReenviado",
     {"Um reenvio deste registro não enviaria nada: o registro não é de um envio que a QuilloryAPI "
      "reenvie.",
      "Un reenvío de este registro no enviaría nada: el registro no es de un envío que la QuilloryAPI "
      "reenvíe.",
      "A resend of this entry would send nothing: the entry is not of an exchange the QuilloryAPI "
      "resends."}},
};
// The position decides the role: captions first, strings third. The second and fourth tables are
// empty for this window.
inline constexpr platform::ui::WindowTexts kTexts{kCaptions, {}, kStrings, {}};

}  // namespace resend_preview
