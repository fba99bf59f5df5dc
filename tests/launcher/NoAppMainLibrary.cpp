// A main library of the wrong kind: it loads, but has no appmain.
extern "C" __attribute__((visibility("default"))) int appmainMissing()
{
    return 0;
}
