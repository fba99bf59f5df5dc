ivec3 passLevels(ivec2 p)
{
    return sharpenPass(p, sigma);
}
