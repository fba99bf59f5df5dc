vec3 passColour(ivec2 p)
{
    return sharpenPass(p, sigma);
}
