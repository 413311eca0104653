// placeholder until the tempo library lands
