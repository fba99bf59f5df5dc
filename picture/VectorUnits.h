#pragma once

// Which vector instructions the pixel loops may use. AVX2 (with fused
// multiply-add) is taken when the processor has it; tests turn it off to
// run the SSE2 loops on any machine.
class VectorUnits {
public:
    static bool avx2() { return allowed_ && present(); }
    static bool present();
    static void allowAvx2(bool allowed) { allowed_ = allowed; }

private:
    static inline bool allowed_ = true;
};
