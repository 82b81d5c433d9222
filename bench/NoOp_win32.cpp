// NoOp: starts and ends. Its run time under Wine is the start-up cost that
// every Windows program pays there, the installer included.
int main()
{
    return 0;
}
