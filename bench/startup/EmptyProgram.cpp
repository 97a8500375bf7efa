// The start-up floor: a C++ program that does nothing, built like the game.
int main() {}
