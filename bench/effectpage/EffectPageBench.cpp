// Building the effect page from a catalogue of 500 effects (100 of each
// grid kind, every effect folder with its version file): the page reads the
// catalogue, one version file and one thumbnail per entry, and fills the
// five grids, all on the GUI thread.
#include "tests/support/TempXdgEnv.h"
#include "tests/ui/effects/EffectCatalogueFixture.h"
#include "ui/effects/VideoEffectWidget.h"
#include "widgets/OvBasalTablewidget.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

QApplication& app()
{
    static QApplication* instance = [] {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "effect_page_bench";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *instance;
}

// One private data folder with the catalogue, shared by every run.
void writeCatalogue()
{
    static TempXdgEnv* env = nullptr;
    if (env)
        return;
    env = new TempXdgEnv();
    EffectCatalogueFixture catalogue;
    for (const char* kind : {"filter", "scene", "light", "pendant", "weird"})
        for (int i = 0; i < 100; ++i)
            catalogue.add({QLatin1String(kind), QStringLiteral("%1-%2").arg(QLatin1String(kind)).arg(i),
                           QStringLiteral("en-%1").arg(i), 3, i % 2 ? 3 : 2});
    catalogue.write();
}

VideoEffectWidget::Hooks quietHooks()
{
    VideoEffectWidget::Hooks hooks = VideoEffectWidget::applicationHooks();
    hooks.writeUsedEffects = nullptr;
    hooks.writeLocalEffects = nullptr;
    hooks.writeCameraChoice = nullptr;
    return hooks;
}

void BM_BuildPageFrom500Effects(benchmark::State& state)
{
    app();
    writeCatalogue();
    for (auto _ : state) {
        VideoEffectWidget page(nullptr, quietHooks());
        benchmark::DoNotOptimize(page.form().FilterSytabWidget->rowCount());
    }
}
BENCHMARK(BM_BuildPageFrom500Effects)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
