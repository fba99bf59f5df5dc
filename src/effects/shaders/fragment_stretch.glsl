vec3 passColour(ivec2 p)
{
    return sigma > 0.0 ? stretchPass(p, sigma) : frameAt(p);
}
