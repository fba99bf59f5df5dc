ivec3 passLevels(ivec2 p)
{
    return sigma > 0.0 ? stretchPass(p) : frameLevelsAt(p);
}
