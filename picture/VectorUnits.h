#pragma once

// Which vector instructions the pixel loops may use. AVX-512 (F and BW) and
// AVX2 (each with fused multiply-add) are taken when the processor has them;
// tests turn them off to run the narrower loops on any machine.
class VectorUnits {
public:
    static bool avx2() { return allowed_ && present(); }
    static bool avx512() { return allowed512_ && allowed_ && present512(); }
    // AVX-512 with the byte permutes (VBMI).
    static bool vbmi() { return allowedVbmi_ && avx512() && presentVbmi(); }
    static bool present();
    static bool present512();
    static bool presentVbmi();
    // Off also turns AVX-512 off.
    static void allowAvx2(bool allowed) { allowed_ = allowed; }
    static void allowAvx512(bool allowed) { allowed512_ = allowed; }
    static void allowVbmi(bool allowed) { allowedVbmi_ = allowed; }

private:
    static inline bool allowed_ = true;
    static inline bool allowed512_ = true;
    static inline bool allowedVbmi_ = true;
};
