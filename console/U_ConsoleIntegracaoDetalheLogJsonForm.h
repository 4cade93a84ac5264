/*
 * Keeps the JSON window's wording as constant data, apart from the code that applies it.
 * translateCaptions hands kTexts to the window's translation component, showEntry picks a title
 * from kStrings by its key and fills in the entry's number, and documentViewTexts picks the
 * viewer's texts by language. Names and positions are the only links between these tables and that
 * code, so a renamed key or a reordered element must be changed on both sides.
 */
#pragma once

// The JSON window's description: its texts in the three languages, and the document view's own texts
// in Spanish and English (it has the Portuguese ones). The window's unit builds it from these tables.

#include "platform/jsonview/ViewTexts.h"
#include "platform/language/TextTables.h"

namespace log_document {

using platform::ui::NamedTexts;

// Each row holds Portuguese, Spanish and English, in that order. The ampersand marks the access
// key, which may differ by language: S in "&Sair", x in "E&xit".
inline constexpr NamedTexts kCaptions[] = {
    {"F_ConsoleIntegracaoDetalheLogJson",
     {"Console de Integração - Json", "Consola de Integración - Json", "Integration Console - Json"}},
    {"B_Sair", {"&Sair", "&Salir", "E&xit"}},
    {"Sair1", {"&Sair", "&Salir", "E&xit"}},
};
// The title over the document: which entry's and which of its documents.
inline constexpr NamedTexts kStrings[] = {
    {"Enviado",
     {"Registro %1 - Arquivo (Enviado)", "Registro %1 - Archivo (enviado)", "Entry %1 - File (sent)"}},
    {"Retorno",
     {"Registro %1 - Arquivo (Retorno)", "Registro %1 - Archivo (respuesta)", "Entry %1 - File (response)"}},
};
// The second place is for hints, and this window has none. The title templates go in the third;
// each translation has to keep %1, or the entry's number has nowhere to go.
inline constexpr platform::ui::WindowTexts kTexts{kCaptions, {}, kStrings, {}};

// The position is the language number less one, so the empty first element must stay to keep
// Spanish at 1 and English at 2. Initializers have to follow the order in which ViewTexts declares
// its fields. The tree columns are named in logical order (key, type, value, children), although
// the window moves the value next to the key.
inline const platform::jsonview::ViewTexts kDocumentViewTexts[] = {
    {},
    {
        .tree = "Árbol",
        .treeHint = "Muestra u oculta el árbol del documento",
        .find = "Buscar",
        .findHint = "Buscar en el documento (Ctrl+F)",
        .findLabel = "Buscar:",
        .matchCase = "Mayúsculas/minúsculas",
        .wholeWord = "Palabra completa",
        .previousHint = "Anterior (Shift+F3)",
        .nextHint = "Siguiente (F3)",
        .closeHint = "Cerrar (Esc)",
        .noMatch = "Ninguna coincidencia",
        .matchOf = "%1 de %2",
        .copy = "Copiar",
        .copyDocument = "Copiar documento",
        .copyPath = "Copiar ruta",
        .copyPathOf = "Copiar ruta (%1)",
        .findMenu = "Buscar...",
        .showTree = "Mostrar árbol",
        .notJson = "El documento no es un JSON válido y se muestra como texto: la lectura se detuvo en la "
                   "línea %1, columna %2 (%3).",
        .lineCut = " … (%1 bytes más en esta línea: «Copiar documento» copia el texto entero)",
        .documentRoot = "(documento)",
        .treeColumns = {"Clave", "Tipo", "Valor", "Hijos"},
        .kinds = {"objeto", "lista", "texto", "número", "lógico", "nulo"},
    },
    {
        .tree = "Tree",
        .treeHint = "Shows or hides the document's tree",
        .find = "Find",
        .findHint = "Find in the document (Ctrl+F)",
        .findLabel = "Find:",
        .matchCase = "Match case",
        .wholeWord = "Whole word",
        .previousHint = "Previous (Shift+F3)",
        .nextHint = "Next (F3)",
        .closeHint = "Close (Esc)",
        .noMatch = "No matches",
        .matchOf = "%1 of %2",
        .copy = "Copy",
        .copyDocument = "Copy document",
        .copyPath = "Copy path",
        .copyPathOf = "Copy path (%1)",
        .findMenu = "Find...",
        .showTree = "Show tree",
        .notJson = "The document is not valid JSON and is shown as text: reading stopped at line %1, "
                   "column %2 (%3).",
        .lineCut = " … (%1 more bytes on this line: \"Copy document\" copies the whole text)",
        .documentRoot = "(document)",
        .treeColumns = {"Key", "Type", "Value", "Children"},
        .kinds = {"object", "array", "string", "number", "boolean", "null"},
    },
};

}  // namespace log_document
