// Reading a large system catalogue, as the effect page and the Fantasy tab do
// at start.
#include "ui/effects/store/EffectCatalogueFile.h"

#include <QByteArray>
#include <QString>

#include <benchmark/benchmark.h>

namespace {

// Measures how EffectCatalogueFile::read handles two generated inputs: a large valid catalogue and
// a single element overloaded with attributes. Both are built in memory before the timed loop, so
// neither generation nor disk access is counted. The function below writes one effects group for
// each of the seven kinds and deals the entries out in steps of seven, starting at the group's own
// index. Ids therefore never repeat and the total is exact: 5000 entries give the first two groups
// 715 each and the other five 714.
QByteArray generatedCatalogue(int entries)
{
    const char* kinds[] = {"scene", "pendant", "light", "weird", "filter", "visualeffect", "mat"};
    const int kindCount = 7;
    QByteArray xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GroupEffects>\n");
    for (int k = 0; k < kindCount; ++k) {
        xml += QByteArray("    <effects videoType=\"") + kinds[k] + "\">\n";
        for (int i = k; i < entries; i += kindCount) {
            xml += QStringLiteral("        <Effect><name>特效%1</name><englishname>Effect %1</englishname>"
                                  "<path>effect%1.png</path><size>64,48</size><ShowType>%2</ShowType>"
                                  "<ColorTransparent>65280</ColorTransparent><EffectId>%1</EffectId>"
                                  "<sceneId>3</sceneId><VantiroData>0.5,1,2,3</VantiroData><Version>2</Version>"
                                  "<HueValue>5</HueValue><CyanValue>-4</CyanValue></Effect>\n")
                       .arg(i)
                       .arg(i % 2)
                       .toUtf8();
        }
        xml += "    </effects>\n";
    }
    xml += "</GroupEffects>\n";
    return xml;
}

void ReadSystemCatalogue(benchmark::State& state)
{
    const QByteArray bytes = generatedCatalogue(static_cast<int>(state.range(0)));
    const QString folder = QStringLiteral("/home/user/.local/share/vantiro/config/VideoEffect");
    for (auto _ : state) {
        // A new catalogue for each pass keeps one read's result out of the next; its construction
        // and destruction are part of the measured time.
        EffectCatalogue catalogue;
        EffectCatalogueFile::read(bytes, EffectCatalogueFile::Scope::System, folder, catalogue);
        benchmark::DoNotOptimize(catalogue);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    // The generator writes exactly range(0) effects, so the item rate is effects read per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One element with the given number of attributes (300,000 make 3 MB): the
// catalogue is refused well within a second, whatever the count.
void RefuseManyAttributes(benchmark::State& state)
{
    QByteArray xml("<GroupEffects><effects videoType=\"mat\"><Effect");
    // Numbering the names a0, a1, a2 and so on keeps them distinct, so the element stays
    // well-formed XML and a refusal cannot come from a repeated attribute.
    for (int i = 0; i < state.range(0); ++i)
        xml += " a" + QByteArray::number(i) + "=\"\"";
    xml += "><name>n</name></Effect></effects></GroupEffects>";
    const QString folder = QStringLiteral("/home/user/.local/share/vantiro/config/VideoEffect");
    for (auto _ : state) {
        EffectCatalogue catalogue;
        // A true result is the failure here, since this input has to be turned down.
        if (EffectCatalogueFile::read(xml, EffectCatalogueFile::Scope::System, folder, catalogue))
            state.SkipWithError("the catalogue was not refused");
        benchmark::DoNotOptimize(catalogue);
    }
    state.SetBytesProcessed(state.iterations() * xml.size());
}

} // namespace

BENCHMARK(ReadSystemCatalogue)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(RefuseManyAttributes)->Arg(300000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
