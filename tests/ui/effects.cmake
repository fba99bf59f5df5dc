vantiro_test(effectstore_tests
  SOURCES effects/store/EffectCatalogueFileTest.cpp effects/store/UsedEffectFileTest.cpp
          effects/store/GraphicsConfigFileTest.cpp effects/store/TextBackgroundFileTest.cpp
          effects/store/EffectRecordsTest.cpp effects/store/StoreTestSupport.cpp
  LIBS vantiro_effectstore vantiro_settings vantiro_basekit Qt6::Core Qt6::Gui)
target_compile_definitions(effectstore_tests PRIVATE
  EFFECT_GOLDEN_DIR="${CMAKE_CURRENT_SOURCE_DIR}/effects/store/golden")

vantiro_test(effect_adapter_tests
  SOURCES effects/store/EffectAdapterTest.cpp effects/store/RecordingPipeline.cpp
  LIBS vantiro_effectstore Qt6::Core Qt6::Gui Qt6::Test)
set_target_properties(effect_adapter_tests PROPERTIES AUTOMOC ON)

vantiro_test(effect_widget_tests
  SOURCES effects/EffectWidgetsSupport.cpp effects/EffectManagementTest.cpp effects/MoreVideoSettingTest.cpp
  LIBS vantiro_effectwidgets Qt6::Widgets Qt6::Test
  LABELS gui)

# The adapter on the engine's pipeline, a camera client in another process.
vantiro_test(effect_adapter_e2e_tests SOURCES effects/EffectAdapterEndToEndTest.cpp
  LIBS vantiro_effectwidgets Halvane Qt6::Gui)
target_compile_definitions(effect_adapter_e2e_tests PRIVATE VANTIRO_VERSION_DIR="${VANTIRO_VERSION_DIR}")
add_dependencies(effect_adapter_e2e_tests Sorvex regsvr vcam-probe)
