#include "platform/threads/ThreadName.h"

#include "platform/threads/SignalStack.h"

#include <cstring>
#include <pthread.h>

void setThreadName(const char* name)
{
    // pthread_setname_np refuses names of 16 bytes or more instead of cutting.
    char kept[16] = {};
    std::strncpy(kept, name, sizeof kept - 1);
    pthread_setname_np(pthread_self(), kept);
    // Every thread the program starts names itself first: the same moment
    // gives it the stack its crash handler needs after a stack overflow.
    SignalStack::forThisThread();
}
