uint packPixel(ivec3 l)
{
    return uint(l.b) | (uint(l.g) << 8) | (uint(l.r) << 16) | 0xFF000000u;
}

void main()
{
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (p.x >= int(out_width) || p.y >= int(out_height)) {
        return;
    }
    ivec3 c;
    if (isBulr != 0u) {
        c = bilateralPass(p);
    } else if (isSharpening != 0u) {
        c = sharpenPass(p, Sharpening);
    } else if (isStretchRate != 0u) {
        c = StretchRate > 0.0 ? stretchPass(p) : frameLevelsAt(p);
    } else {
        Effects e = Effects(hue, lightness, Saturation, Cyan, Magenta, Yellow, Similarity, Blend, ReduceFlow,
                            BroderSmooth, contrast, IsBack != 0u, IsMat != 0u, IsFilter != 0u,
                            vec2(chromaKey1, chromaKey2));
        c = colourPass(p, e);
    }
    outPixels[uint(p.y) * width + uint(p.x)] = packPixel(c);
}
