// Effect maths shared by the compute and the fragment passes. The including
// text defines frameAt, backAt and filterAt (pixel fetches clamped to the
// picture's edge, colours red, green, blue in 0-1), frameLevelsAt (the same
// fetch as whole levels), frameSize, the uniform hueBoundary, the shared
// tables (hueSine, spatialWeight, stretchColumn) and PRECISE.
//
// Float results are PRECISE and written out operation by operation as the
// processor computes them: a compiler that fused a multiply and an add would
// round otherwise, and a level that comes out one apart in an early pass
// grows in the passes after it.

struct Effects {
    float hue;
    float lightness;
    float saturation;
    float cyan;
    float magenta;
    float yellow;
    float similarity;
    float blend;
    float reduceFlow;
    float broderSmooth;
    float contrast;
    bool isBack;
    bool isMat;
    bool isFilter;
    vec2 chromaKey;
};

// Whole levels as written: truncation, with a guard of a thousandth of a
// level so that float noise never turns a whole level into the one below.
ivec3 toLevels(vec3 c)
{
    PRECISE vec3 scaled = clamp(c, 0.0, 1.0) * 255.0 + 0.001;
    return ivec3(floor(scaled));
}

int isqrt(int n)
{
    int r = int(sqrt(float(n)));
    while (r * r > n) {
        r--;
    }
    while ((r + 1) * (r + 1) <= n) {
        r++;
    }
    return r;
}

ivec2 hueDirection(int k)
{
    ivec4 pair = hueBoundary[k / 2];
    return (k % 2 == 0) ? pair.xy : pair.zw;
}

// Whole degrees of the angle of (v, u) for u >= 0, found by exact integer
// tests against the direction of each degree's boundary: a float atan lands
// on either side of a boundary depending on the processor.
int hueDegreesUpper(int u, int v)
{
    if (u == 0) {
        return v > 0 ? 0 : 180;
    }
    int lo = 0;
    int hi = 179;
    while (lo < hi) {
        int mid = (lo + hi + 1) / 2;
        ivec2 d = hueDirection(mid);
        if (d.x * u - d.y * v >= 0) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    return lo;
}

vec3 hueLightnessSaturation(vec3 c, float H, float L, float S)
{
    ivec3 b = ivec3(round(c * 255.0));
    // Y, U and V in hundredths are whole numbers for whole levels.
    int y100 = 30 * b.r + 59 * b.g + 11 * b.b;
    int u100 = 70 * b.r - 59 * b.g - 11 * b.b;
    int v100 = -30 * b.r - 59 * b.g + 89 * b.b;
    int s = isqrt(u100 * u100 + v100 * v100) / 100;
    int h = 0;
    if (s > 0) {
        h = u100 >= 0 ? hueDegreesUpper(u100, v100) : 360 - hueDegreesUpper(-u100, v100);
    }
    PRECISE float Y = float(y100) / 100.0;
    if (y100 > 12800) {
        Y = Y + (255.0 - Y) * L * 0.5;
    } else {
        Y = Y + Y * L * 0.5;
    }
    Y = clamp(Y, 0.0, 255.0);
    int s2 = int(float(s) * (1.0 + S));
    int h2 = int(float(h) + H);
    if (h2 > 360) {
        h2 -= 360;
    }
    if (h2 < 0) {
        h2 += 360;
    }
    PRECISE float U = float(s2) * hueSine(h2);
    PRECISE float V = float(s2) * hueSine(h2 + 90);
    PRECISE vec3 rgb = vec3(Y + U, Y - (0.3 / 0.59) * U - (0.11 / 0.59) * V, Y + V);
    PRECISE vec3 result = clamp(rgb, 0.0, 255.0) / 255.0;
    return result;
}

float filterChannel(float level, float f)
{
    PRECISE float x = level;
    if (x <= 0.5) {
        x = x + 0.3 * (2.0 * x - 1.0) * (x - x * x);
    } else {
        x = x + 0.3 * (2.0 * x - 1.0) * (sqrt(x) - x);
    }
    if (x <= 0.5) {
        x = x + 0.3 * (2.0 * x * f - x);
    } else {
        x = x + 0.3 * (1.0 - 2.0 * (1.0 - f) * (1.0 - x) - x);
    }
    return x;
}

float keyDistance(vec3 q, vec2 key)
{
    PRECISE float cb = -0.100644 * q.r - 0.338572 * q.g + 0.439216 * q.b + 0.501961;
    PRECISE float cr = 0.439216 * q.r - 0.398942 * q.g - 0.040274 * q.b + 0.501961;
    PRECISE float dcb = cb - key.x;
    PRECISE float dcr = cr - key.y;
    PRECISE float distance = sqrt(dcb * dcb + dcr * dcr);
    return distance;
}

float power15(float x)
{
    PRECISE float y = x * sqrt(x);
    return y;
}

vec3 colourKey(ivec2 p, vec3 c, Effects e)
{
    PRECISE vec3 back = backAt(p);
    PRECISE float d = keyDistance(c, e.chromaKey);
    for (int j = -1; j <= 1; j++) {
        for (int i = -1; i <= 1; i++) {
            if (i != 0 || j != 0) {
                d += keyDistance(frameAt(p + ivec2(i, j)), e.chromaKey);
            }
        }
    }
    d /= 9.0;
    PRECISE float base = d - e.similarity;
    PRECISE float full = power15(clamp(base / e.broderSmooth, 0.0, 1.0));
    PRECISE float spill = power15(clamp(base / e.reduceFlow, 0.0, 1.0));
    PRECISE float grey = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
    PRECISE vec3 spilled = vec3(clamp(grey, 0.0, 1.0)) * (1.0 - spill) + c * spill;
    PRECISE float alpha = full * (1.0 - e.blend);
    PRECISE vec3 keyed = back * (1.0 - alpha) + spilled * alpha;
    return keyed;
}

ivec3 colourPass(ivec2 p, Effects e)
{
    PRECISE vec3 c = frameAt(p);
    if (e.hue != 0.0 || e.lightness != 0.0 || e.saturation != 0.0) {
        c = hueLightnessSaturation(c, e.hue, e.lightness, e.saturation);
    }
    if (e.contrast != 0.0) {
        c = 0.5 + (c - 0.5) * (1.0 + e.contrast);
    }
    if (e.cyan != 0.0 || e.magenta != 0.0 || e.yellow != 0.0) {
        c = clamp(c + vec3(e.cyan, e.magenta, e.yellow), 0.0, 1.0);
    }
    if (e.isFilter) {
        vec3 f = filterAt(p);
        c = vec3(filterChannel(c.r, f.r), filterChannel(c.g, f.g), filterChannel(c.b, f.b));
    }
    if (e.isBack && e.isMat && (e.similarity > 0.0 || e.blend > 0.0)) {
        c = colourKey(p, c, e);
    }
    return toLevels(c);
}

// The smoothing's range weight of a colour difference whose squared length in
// levels is d2: 2^15 exp(-0.5 (|q - c| / 255)^2 / 0.1^2), in integers so that
// every runner finds the same number. The exponent is taken in base two with
// 24 fraction bits (18612 = 2^24 / (2 * 0.01 * 255^2 * ln 2)); its whole part
// shifts, its fraction x goes through a polynomial for 2^-x (within two units).
int rangeWeight(int d2)
{
    int t = min(d2, 14436) * 18612;
    int whole = t >> 24; // at most 16, where every weight is 0
    int x = (t >> 9) & 0x7FFF;
    int p = 224;
    p = -1744 + ((p * x + 16384) >> 15);
    p = 7846 + ((p * x + 16384) >> 15);
    p = -22710 + ((p * x + 16384) >> 15);
    p = 32768 + ((p * x + 16384) >> 15);
    return p >> whole;
}

// sum / weights for sums below 2^31: a float quotient, off by at most one
// whichever way the division rounds, then set right in integers (integer
// division is slow on graphics processors).
ivec3 divideLevels(ivec3 sum, int weights)
{
    ivec3 q = ivec3(vec3(sum) / float(weights));
    q -= ivec3(greaterThan(q * weights, sum));
    q += ivec3(lessThanEqual((q + 1) * weights, sum));
    return q;
}

// Fixed point throughout, so that every runner finds the same levels; the
// mean is cut to whole levels.
ivec3 bilateralPass(ivec2 p)
{
    ivec3 c = frameLevelsAt(p);
    int spatial[9];
    for (int k = 0; k < 9; k++) {
        spatial[k] = spatialWeight(k);
    }
    ivec3 sum = ivec3(0);
    int weights = 0;
    for (int j = -2; j <= 2; j++) {
        for (int i = -2; i <= 2; i++) {
            ivec3 q = frameLevelsAt(p + ivec2(i, j));
            ivec3 d = q - c;
            int w = (rangeWeight(d.r * d.r + d.g * d.g + d.b * d.b) * spatial[abs(j) * 3 + abs(i)]) >> 15;
            sum += w * q;
            weights += w;
        }
    }
    return divideLevels(sum, weights);
}

// The bilinear mix of the four pixels around a point given in 1/1024 pixel
// (clamped to the frame), in levels times 2^20.
ivec3 sampleFixed(ivec2 at)
{
    ivec2 size = frameSize();
    ivec2 q = clamp(at, ivec2(0), (size - 1) * 1024);
    ivec2 p0 = q >> 10;
    ivec2 f = q & 1023;
    ivec2 p1 = min(p0 + 1, size - 1);
    ivec3 top = frameLevelsAt(p0) * (1024 - f.x) + frameLevelsAt(ivec2(p1.x, p0.y)) * f.x;
    ivec3 bottom = frameLevelsAt(ivec2(p0.x, p1.y)) * (1024 - f.x) + frameLevelsAt(p1) * f.x;
    return top * (1024 - f.y) + bottom * f.y;
}

// Fixed point, the offset taken to 1/1024 pixel: 2c - 1/8 of the sum of the
// eight samples, cut to whole levels (the sum stays below 2^31).
ivec3 sharpenPass(ivec2 p, float delta)
{
    ivec2 size = frameSize();
    ivec3 c = frameLevelsAt(p);
    if (p.x < 3 || p.y < 3 || p.x >= size.x - 3 || p.y >= size.y - 3) {
        return c;
    }
    // Beyond 8192 pixels every offset sample of a frame up to that size lies
    // on its edge.
    int d = int(floor(clamp(delta, -8192.0, 8192.0) * 1024.0 + 0.5));
    ivec2 at = p * 1024;
    ivec3 sum = sampleFixed(at + ivec2(-d, -d)) + sampleFixed(at + ivec2(0, -d)) + sampleFixed(at + ivec2(d, -d))
        + sampleFixed(at + ivec2(-d, 0)) + sampleFixed(at + ivec2(d, 0)) + sampleFixed(at + ivec2(-d, d))
        + sampleFixed(at + ivec2(0, d)) + sampleFixed(at + ivec2(d, d));
    return clamp(2 * c - ((sum + 0x7FFFFF) >> 23), 0, 255);
}

// Narrows the middle of the frame and widens its sides; the middle column and
// the edge columns stay in place. The source columns come from the shared
// table, the blend of the two pixels around one is in fixed point.
ivec3 stretchPass(ivec2 p)
{
    int at = stretchColumn(p.x);
    int x0 = at >> 16;
    int f = at & 0xFFFF;
    ivec3 a = frameLevelsAt(ivec2(x0, p.y));
    ivec3 b = frameLevelsAt(ivec2(x0 + 1, p.y));
    return (a * (65536 - f) + b * f) >> 16;
}
