#version 430
// All effects in one compute program over packed 32-bit pixels whose bytes
// in memory are blue, green, red, alpha. The selectors in `globals` choose
// which pass a dispatch runs.
#define PRECISE precise
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;

layout(std430, binding = 0) readonly buffer Buffer0 { uint framePixels[]; };
layout(std430, binding = 2) readonly buffer BufferFilter { uint filterPixels[]; };
layout(std430, binding = 3) readonly buffer BufferBack { uint backPixels[]; };
layout(std430, binding = 4) writeonly buffer BufferOut { uint outPixels[]; };
// The tables shared with the processor's maths, one after the other.
layout(std430, binding = 5) readonly buffer EffectTables { int tables[]; };
const int kSineOffset = 0;
const int kSpatialOffset = 452;
const int kColumnOffset = 464;

layout(std140, binding = 0) uniform globals {
    uint width;
    uint height;
    float hue;
    float lightness;
    float Saturation;
    float Cyan;
    float Magenta;
    float Yellow;
    float Similarity;
    float Blend;
    float ReduceFlow;
    float BroderSmooth;
    float contrast;
    float StretchRate;
    float Derma;
    float Sharpening;
    uint IsBack;
    uint IsMat;
    uint IsFilter;
    uint isBulr;
    uint isSharpening;
    uint isStretchRate;
    float chromaKey1;
    float chromaKey2;
    float pixelSize1;
    float pixelSize2;
    float colorKey1;
    float colorKey2;
    float colorKey3;
    float colorKey4;
    uint out_width;
    uint out_height;
};

uniform ivec4 hueBoundary[91];

ivec2 frameSize()
{
    return ivec2(int(out_width), int(out_height));
}

vec3 unpackPixel(uint word)
{
    PRECISE vec3 c = vec3(float((word >> 16) & 0xFFu), float((word >> 8) & 0xFFu), float(word & 0xFFu)) / 255.0;
    return c;
}

uint pixelIndex(ivec2 p)
{
    ivec2 q = clamp(p, ivec2(0), frameSize() - 1);
    return uint(q.y) * width + uint(q.x);
}

vec3 frameAt(ivec2 p)
{
    return unpackPixel(framePixels[pixelIndex(p)]);
}

ivec3 frameLevelsAt(ivec2 p)
{
    uint word = framePixels[pixelIndex(p)];
    return ivec3(int((word >> 16) & 0xFFu), int((word >> 8) & 0xFFu), int(word & 0xFFu));
}

float hueSine(int degrees)
{
    return intBitsToFloat(tables[kSineOffset + (degrees % 360 + 360) % 360]);
}

int spatialWeight(int index)
{
    return tables[kSpatialOffset + index];
}

int stretchColumn(int x)
{
    return tables[kColumnOffset + x];
}

vec3 backAt(ivec2 p)
{
    return unpackPixel(backPixels[pixelIndex(p)]);
}

vec3 filterAt(ivec2 p)
{
    return unpackPixel(filterPixels[pixelIndex(p)]);
}
