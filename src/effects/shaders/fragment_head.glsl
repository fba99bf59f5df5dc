#version 330 core
#extension GL_ARB_gpu_shader5 : enable
#ifdef GL_ARB_gpu_shader5
#define PRECISE precise
#else
#define PRECISE
#endif
// One full-frame pass of the effect chain; the frame comes in as BaseTex.
uniform sampler2D BaseTex;
uniform sampler2D blendTex1;
uniform sampler2D filterTex;
uniform ivec4 hueBoundary[91];
// The tables shared with the processor's maths.
uniform ivec4 hueSines[113];
uniform ivec4 spatialWeights[3];
uniform isampler2D stretchColumns;
uniform float Whitening[12];
uniform bool BackGround[3];
uniform vec2 chromaKey;
uniform vec4 colorKey;
uniform float sigma;

out vec4 fragColour;

ivec2 frameSize()
{
    return textureSize(BaseTex, 0);
}

vec3 fetchClamped(sampler2D picture, ivec2 p)
{
    return texelFetch(picture, clamp(p, ivec2(0), textureSize(picture, 0) - 1), 0).rgb;
}

ivec3 frameLevelsAt(ivec2 p)
{
    return ivec3(fetchClamped(BaseTex, p) * 255.0 + 0.5);
}

// Whole levels first, then the processor's own division: the texture's own
// conversion to float is not always the nearest float to level / 255.
vec3 frameAt(ivec2 p)
{
    PRECISE vec3 c = vec3(frameLevelsAt(p)) / 255.0;
    return c;
}

float hueSine(int degrees)
{
    int k = (degrees % 360 + 360) % 360;
    return intBitsToFloat(hueSines[k / 4][k % 4]);
}

int spatialWeight(int index)
{
    return spatialWeights[index / 4][index % 4];
}

int stretchColumn(int x)
{
    return texelFetch(stretchColumns, ivec2(x, 0), 0).r;
}

vec3 backAt(ivec2 p)
{
    PRECISE vec3 c = vec3(ivec3(round(fetchClamped(blendTex1, p) * 255.0))) / 255.0;
    return c;
}

vec3 filterAt(ivec2 p)
{
    PRECISE vec3 c = vec3(ivec3(round(fetchClamped(filterTex, p) * 255.0))) / 255.0;
    return c;
}
