#version 330 core
// One full-frame pass of the effect chain; the frame comes in as BaseTex.
uniform sampler2D BaseTex;
uniform sampler2D blendTex1;
uniform sampler2D filterTex;
uniform ivec4 hueBoundary[91];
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

vec3 frameAt(ivec2 p)
{
    return fetchClamped(BaseTex, p);
}

vec3 backAt(ivec2 p)
{
    return fetchClamped(blendTex1, p);
}

vec3 filterAt(ivec2 p)
{
    return fetchClamped(filterTex, p);
}
