// Opening a carcass-weighing document of 1 MiB in its readable layout (about 25,000 lines) in the
// document view, read as JSON, formatted, outlined for the tree and drawn, against
// QPlainTextEdit::setPlainText of the same formatted text, drawn, the two in turn. Prints the ratio of
// the two (target: at most 1.5).

#include <benchmark/benchmark.h>

#include <QPlainTextEdit>

#include <algorithm>

#include <string>

#include "bench/PairedSides.h"
#include "bench/WeighingsDocument.h"
#include "platform/jsonview/JsonDocumentView.h"

namespace {

constexpr std::size_t kDocumentSize = 1024 * 1024;

const std::string& document() {
    static const std::string kText = weighingsDocument(kDocumentSize, 100);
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
