#pragma once

#include <QString>

#include <array>

namespace platform::jsonview {

// What a document view says, in its window's language. The defaults are Portuguese.
struct ViewTexts {
    QString tree = "Árvore";
    QString treeHint = "Mostra ou esconde a árvore do documento";
    QString find = "Localizar";
    QString findHint = "Localizar no documento (Ctrl+F)";
    // The find bar.
    QString findLabel = "Localizar:";
    QString matchCase = "Maiúsculas/minúsculas";
    QString wholeWord = "Palavra inteira";
    QString previousHint = "Anterior (Shift+F3)";
    QString nextHint = "Próxima (F3)";
    QString closeHint = "Fechar (Esc)";
    QString noMatch = "Nenhuma ocorrência";
    QString matchOf = "%1 de %2";  // %1: the current match, %2: all matches
    // The context menu.
    QString copy = "Copiar";
    QString copyDocument = "Copiar documento";
    QString copyPath = "Copiar caminho";
    QString copyPathOf = "Copiar caminho (%1)";  // %1: the value's path
    QString findMenu = "Localizar...";
    QString showTree = "Mostrar árvore";
    // %1 line, %2 column, %3 what the reader found there.
    QString notJson =
        "O documento não é um JSON válido e é mostrado como texto: a leitura parou na linha %1, "
        "coluna %2 (%3).";
    // What stands for the rest of a line too long to show; %1: its bytes left out.
    QString lineCut = " … (mais %1 bytes nesta linha: «Copiar documento» copia o texto inteiro)";
    // The tree.
    QString documentRoot = "(documento)";
    std::array<QString, 4> treeColumns = {"Chave", "Tipo", "Valor", "Filhos"};
    // Object, array, string, number, boolean, null.
    std::array<QString, 6> kinds = {"objeto", "lista", "texto", "número", "lógico", "nulo"};
};

}  // namespace platform::jsonview
