vantiro_test(qtpost_tests SOURCES qtpost/QtPostTest.cpp LIBS vantiro_qtpost Qt6::Test LABELS gui)
