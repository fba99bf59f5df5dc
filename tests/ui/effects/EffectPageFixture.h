/*
 * Gives tests an effect page whose surroundings they can watch. The fixture starts from the page's
 * application hooks and swaps in recorders for the pipeline, chip removal and usage events, while
 * settings writes are counted and then passed on to the real store. A test first prepares files
 * and language, then calls make(), which builds the page and connects its signals to the same log
 * the pipeline writes to, so calls and signals can be compared in the order they came.
 */
#pragma once

#include "ui/effects/VideoEffectWidget.h"

#include "app/settings/SettingConfig.h"
#include "tests/support/TempXdgEnv.h"
#include "tests/ui/effects/EffectWidgetsSupport.h"
#include "tests/ui/effects/RecordingPagePipeline.h"
#include "ui/effects/store/effects_config.h"

#include <QStringList>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <memory>

// One page on a private data folder, its pipeline calls and signals in one
// log, its settings writes counted and kept.
struct PageFixture : ::testing::Test {
    TempXdgEnv env;
    QStringList log;
    RecordingPagePipeline recorder {log};
    // Read at each call of the pipeline hook, so a test can take the pipeline away from a page
    // that already exists.
    bool pipelinePresent = true;
    int writes = 0;
    UsedEffectSettings lastWritten;
    QStringList removedChips;
    std::unique_ptr<VideoEffectWidget> page;

    // The settings store outlives the test: a language a test picks must not
    // reach the tests after it.
    const int startLanguage = (ensureWidgetApp(), SettingConfig::instance().language());

    PageFixture() = default;
    ~PageFixture() override
    {
        // The hooks and connections capture this fixture, so the page has to go while the members
        // they use still exist.
        page.reset();
        SettingConfig::instance().setLanguage(startLanguage);
    }

    VideoEffectWidget::Hooks hooks()
    {
        VideoEffectWidget::Hooks h = VideoEffectWidget::applicationHooks();
        h.pipeline = [this]() -> EffectPagePipeline* { return pipelinePresent ? &recorder : nullptr; };
        // The wrapper keeps its own copy of the real store, as h is gone once hooks() returns.
        auto store = h.writeUsedEffects;
        h.writeUsedEffects = [this, store](const UsedEffectSettings& s) {
            ++writes;
            lastWritten = s;
            store(s);
        };
        h.removeChipByPath = [this](const QString& path) { removedChips << path; };
        h.usageEvent = [this](int type, const QString& text) { log << QStringLiteral("usage(%1,%2)").arg(type).arg(text); };
        return h;
    }

    VideoEffectWidget& make()
    {
        // A second call builds the new page before the old one is destroyed; a test that imitates
        // a restart calls page.reset() first. Signals sent during construction are not logged,
        // since the connections follow.
        page = std::make_unique<VideoEffectWidget>(nullptr, hooks());
        VideoEffectWidget* p = page.get();
        QObject::connect(p, &VideoEffectWidget::FaceModiyEffect, [this](int v, int k) {
            log << QStringLiteral("FaceModiyEffect(%1,%2)").arg(v).arg(k);
        });
        const std::pair<void (VideoEffectWidget::*)(int), const char*> ones[] = {
            {&VideoEffectWidget::DermaModiyEffect, "DermaModiyEffect"},
            {&VideoEffectWidget::LightnessModiyEffect, "LightnessModiyEffect"},
            {&VideoEffectWidget::DistinctModiyEffect, "DistinctModiyEffect"},
            {&VideoEffectWidget::HueModiyEffect, "HueModiyEffect"},
            {&VideoEffectWidget::ContrastChange, "ContrastChange"},
        };
        for (const auto& [signal, name] : ones)
            QObject::connect(p, signal, [this, name = QLatin1String(name)](int v) {
                log << QStringLiteral("%1(%2)").arg(name).arg(v);
            });
        QObject::connect(p, &VideoEffectWidget::eAddEffectInfo,
                         [this](EffectMan e) { log << QStringLiteral("eAddEffectInfo(%1)").arg(e.name); });
        QObject::connect(p, &VideoEffectWidget::eDeleteAdvancedEffect,
                         [this](EffectMan e) { log << QStringLiteral("eDeleteAdvancedEffect(%1)").arg(e.name); });
        return *p;
    }

    static QStringList cellNames(QTableWidget* grid)
    {
        // Goes row by row, so cell (r, c) of a grid with four columns is entry 4 * r + c; a cell
        // without an item gives "-".
        QStringList names;
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c)
                names << (grid->item(r, c) ? grid->item(r, c)->data(VideoEffectWidget::NameRole).toString()
                                           : QStringLiteral("-"));
        return names;
    }

    static UsedEffectSettings readUsedEffects()
    {
        UsedEffectSettings s;
        effects_config().readUsedEffectXml(s);
        return s;
    }
};

// Null when no descendant has both this object name and type T.
template <class T>
T* child(QWidget& page, const char* name)
{
    return page.findChild<T*>(QLatin1String(name));
}

