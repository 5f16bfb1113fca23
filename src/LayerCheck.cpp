// The program each layer's check links: it runs nothing. What it proves is that the layer's
// every object links with the layers below it alone.

int main() {
    return 0;
}
