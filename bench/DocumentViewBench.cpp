// Opening a carcass-weighing document of 1 MiB in its readable layout (about 25,000 lines) in the
// document view, read as JSON, formatted, outlined for the tree and drawn, against
// QPlainTextEdit::setPlainText of the same formatted text, drawn, the two in turn. Prints the ratio of
// the two (target: at most 1.5).

#include <benchmark/benchmark.h>

#include <QPlainTextEdit>

#include <algorithm>

#include <string>

#include "bench/PairedSides.h"
#include "platform/json/Json.h"
#include "platform/json/ReadableJsonWriter.h"
#include "platform/jsonview/JsonDocumentView.h"

namespace {

using platform::json::Json;

constexpr std::size_t kDocumentSize = 1024 * 1024;

// Weighings are added until the readable text reaches 1 MiB.
std::string makeDocument() {
    Json weighings = Json::array();
    Json document = Json::object();
    document["cnpj"] = Json::array({Json{{"cnpj", "12345678000190"}}});
    std::string text;
    for (int index = 0; text.size() < kDocumentSize; ++index) {
        for (int i = 0; i < 100; ++i, ++index)
            weighings.push_back(
                {{"id_carcaca_pesagem", 7'000'000 + index},
                 {"data_pesagem", "2024-03-25 05:12:00"},
                 {"peso1", 120.0 + (index % 900) * 0.25},
                 {"peso2", 118.5 + (index % 700) * 0.35},
                 {"nome_terminal", "BALANCA-CARCACA-0" + std::to_string(1 + index % 3)},
                 {"usuario_pesagem", "OPERADOR.BALANCA.LINHA1"},
                 {"classificacao", "Macho inteiro - acabamento mediano"},
                 {"observacao", "Carcaça pesada na balança de carcaças da linha 1, sem ocorrência"}});
        document["carcaca_pesagem"] = weighings;
        text = platform::json::writeReadableJson(document);
    }
    return text;
}

const std::string& document() {
    static const std::string kText = makeDocument();
    return kText;
}

PairedSides sides;

void BM_DocumentViewAndPlainTextEdit(benchmark::State& state) {
    document();  // made once, before the first pair
    platform::jsonview::JsonDocumentView view(nullptr);
    view.resize(1000, 700);
    view.show();
    QPlainTextEdit edit;
    edit.resize(1000, 700);
    edit.show();
    for (auto _ : state)
        sides.measure(
            [&view] {
                view.setDocument(document());
                benchmark::DoNotOptimize(view.grab());
            },
            [&edit] {
                edit.setPlainText(QString::fromStdString(document()));
                benchmark::DoNotOptimize(edit.grab());
            });
    state.counters["lines"] = static_cast<double>(std::count(document().begin(), document().end(), '\n') + 1);
    state.counters["bytes"] = static_cast<double>(document().size());
}

BENCHMARK(BM_DocumentViewAndPlainTextEdit)->Unit(benchmark::kMillisecond)->MinTime(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sides.printRatio("document view / setPlainText", 1.5);
    return 0;
}
