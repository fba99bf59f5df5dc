vantiro_bench(effectstore_bench SOURCES effectstore/CatalogueBench.cpp LIBS vantiro_effectstore Qt6::Core)
