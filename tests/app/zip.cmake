vantiro_test(zip_tests
  SOURCES zip/ZipFixtures.cpp zip/ZipNamesTest.cpp zip/ZipReaderTest.cpp zip/ZipExtractTest.cpp
  LIBS vantiro_zip vantiro_win32)
