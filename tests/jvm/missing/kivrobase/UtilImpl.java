package kivrobase;

/** A platform without any of the framework's services. */
public class UtilImpl {
}
