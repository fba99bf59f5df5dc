vec3 passColour(ivec2 p)
{
    return bilateralPass(p, sigma);
}
