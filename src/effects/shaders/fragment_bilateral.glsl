ivec3 passLevels(ivec2 p)
{
    return bilateralPass(p);
}
