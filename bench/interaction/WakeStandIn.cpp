// Stands in for the wake command in the interaction benchmark: ends at once, sending nothing.
int main() {
    return 0;
}
