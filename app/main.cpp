// mixora2: program entry. The application shell grows behind this call.
#include <cstdio>

int main()
{
    std::puts("Mixora 2");
    return 0;
}
